"""A private X desktop for tests: Xvfb, the openbox window manager and a
D-Bus session bus, and what a user or window manager sees of a window."""

import os
import shutil
import subprocess
import tempfile
import time

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event as xevent


def missing_programs():
    return [p for p in ("Xvfb", "openbox", "dbus-daemon", "xdotool") if shutil.which(p) is None]


def wait_for(predicate, timeout=20.0, step=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(step)


class Desktop:
    def __init__(self):
        self.processes = []
        self.home = tempfile.mkdtemp(prefix="velstrand-desktop-")

    def start(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.processes.append(xvfb)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        self.display_name = ":" + number
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.display_name,
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_RUNTIME_DIR": self.home,
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env,
                               text=True)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.x = xdisplay.Display(self.display_name)
        self.root = self.x.screen().root
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(openbox)
        wait_for(lambda: self.root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"),
                                                     X.AnyPropertyType))

    def stop(self):
        try:
            self.x.close()
        except Exception:
            pass
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def atom(self, name):
        return self.x.intern_atom(name)

    def run(self, *command):
        subprocess.run(list(command), env=self.env, check=True, timeout=20)

    def key(self, *keys):
        self.run("xdotool", "key", *keys)

    # --- windows -------------------------------------------------------
    def clients(self):
        prop = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        return [self.x.create_resource_object("window", w) for w in (prop.value if prop else [])]

    def pid_of(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
        return prop.value[0] if prop else None

    def title(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        return prop.value.decode("utf-8") if prop else None

    def window_of(self, pid, title=None):
        for window in self.clients():
            try:
                if self.pid_of(window) == pid and (title is None or self.title(window) == title):
                    return window
            except Exception:
                continue
        return None

    def states(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_STATE"), Xatom.ATOM)
        return {self.x.get_atom_name(a) for a in (prop.value if prop else [])}

    def allowed_actions(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_ALLOWED_ACTIONS"), Xatom.ATOM)
        return {self.x.get_atom_name(a) for a in (prop.value if prop else [])}

    def size(self, window):
        geometry = window.get_geometry()
        return geometry.width, geometry.height

    def size_hints(self, window):
        return window.get_wm_normal_hints()

    def is_viewable(self, window):
        return window.get_attributes().map_state == X.IsViewable

    def request_close(self, window):
        """What a title bar's close button does: ask the window manager."""
        message = xevent.ClientMessage(
            window=window, client_type=self.atom("_NET_CLOSE_WINDOW"),
            data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                             X.SubstructureNotifyMask)
        self.x.flush()

    def click(self, window, x, y):
        """A real pointer click at a point of the window."""
        self.run("xdotool", "mousemove", "--window", str(window.id), str(x), str(y), "click", "1")
