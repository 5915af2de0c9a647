"""End-to-end test harness: the real `velstrand` binary on a private desktop.

A test class derived from ClientTestCase gets, for the whole class:
  - an Xvfb display (1366x768x24, a free display number picked by Xvfb itself),
  - openbox as the window manager,
  - a private D-Bus session bus,
  - the stand-in game site over HTTPS on loopback (standin_site.py),
and for each test a fresh client process with its own HOME and XDG folders,
DISPLAY and DBUS_SESSION_BUS_ADDRESS pointing at the above, and a stand-in
`xdg-open` first on its PATH that records what it was asked to open.

A class with desktop_class = WaylandDesktop gets a Wayland session instead:
weston with its headless back end and Xwayland, and the same private bus;
its clients see WAYLAND_DISPLAY as well as DISPLAY (the Xwayland display).

On request a test also gets a stand-in StatusNotifierWatcher on the private
bus (start_watcher(), sni_watcher.py) and a D-Bus connection of its own to
call the client's tray item (self.bus, a SessionBus).

Everything started is stopped again in the cleanups, also when a test or a
set-up step fails.

The build passes its settings through the environment:
  VELSTRAND_E2E_BINARY     the velstrand binary
  VELSTRAND_E2E_CERT       the stand-in site's certificate (PEM)
  VELSTRAND_E2E_KEY        its key (PEM)
  VELSTRAND_E2E_PORT       the port the binary was built to reach on localhost
  VELSTRAND_E2E_ARTIFACTS  where screenshots and logs are kept (optional)
  VELSTRAND_E2E_PRIVATE_NETWORK=1
                           run in a network namespace of its own, whose
                           loopback no other test shares (needs the right to
                           unshare it, e.g. root); then test classes can run
                           at the same time on the same port
"""

import collections
import contextlib
import ctypes
import fcntl
import json
import os
import queue
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

import Xlib.display
import Xlib.error
import Xlib.X
import Xlib.Xatom
from Xlib.protocol import event as xevent

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from standin_site import StandInSite  # noqa: E402

SCREEN_SIZE = (1366, 768)
HERE = os.path.dirname(os.path.abspath(__file__))


# -- waiting ------------------------------------------------------------------

def wait_for(condition, timeout=20.0, interval=0.1, message="condition"):
    """Calls condition() until it returns a true value, and returns that value.
    Raises AssertionError naming `message` (a text or a function giving one)
    after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            text = message() if callable(message) else message
            raise AssertionError(f"timed out after {timeout} s waiting for {text}")
        time.sleep(interval)


# -- the network --------------------------------------------------------------

CLONE_NEWNET = 0x40000000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1
_private_network = False


def enter_private_network():
    """Moves this process (and so every child it starts later) into a new
    network namespace with only its own loopback, and brings that up. Must be
    called before any thread is started."""
    global _private_network
    if _private_network:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET) != 0:
        error = ctypes.get_errno()
        raise OSError(error, "cannot enter a network namespace of its own: " + os.strerror(error))
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        request = struct.pack("16sH22s", b"lo", 0, b"")
        flags = struct.unpack("16sH22s", fcntl.ioctl(sock, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(sock, SIOCSIFFLAGS, struct.pack("16sH22s", b"lo", flags | IFF_UP, b""))
    _private_network = True


# -- processes ----------------------------------------------------------------

class Process:
    """A child started in its own process group, so that stopping it also ends
    the helpers it started (e.g. the web engine's processes)."""

    def __init__(self, name, argv, env=None, stdout=None, stderr=None, pass_fds=()):
        self.name = name
        self.popen = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                                      stderr=stderr, pass_fds=pass_fds, start_new_session=True)

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def stop(self, timeout=5.0):
        """Ends the process (SIGTERM, then SIGKILL) and whatever is left of its
        group; returns its exit status."""
        if self.running():
            with contextlib.suppress(ProcessLookupError):
                self.popen.send_signal(signal.SIGTERM)
            try:
                self.popen.wait(timeout)
            except subprocess.TimeoutExpired:
                with contextlib.suppress(ProcessLookupError):
                    self.popen.kill()
                self.popen.wait()
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.killpg(self.popen.pid, signal.SIGKILL)
        return self.popen.returncode


def _read_line(fd, timeout, what):
    """One line written by a child to the pipe `fd`."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise RuntimeError(f"{what} did not start within {timeout} s")
        chunk = os.read(fd, 256)
        if not chunk:
            raise RuntimeError(f"{what} ended before it was ready")
        data += chunk
    return data.decode().strip()


# -- the desktop --------------------------------------------------------------

class Desktop:
    """Xvfb + openbox + a private D-Bus session bus."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.processes = []
        self.display_name = None
        self.bus_address = None
        self.x = None

    def start(self):
        try:
            self._start_x()
            self._start_bus()
            self._start_window_manager()
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        if self.x is not None:
            with contextlib.suppress(Exception):
                self.x.close()
            self.x = None
        for process in reversed(self.processes):
            process.stop()
        self.processes.clear()

    def env(self):
        """What a program needs to reach this desktop."""
        return {"DISPLAY": self.display_name, "DBUS_SESSION_BUS_ADDRESS": self.bus_address}

    def _log(self, name):
        return open(os.path.join(self.workdir, name + ".log"), "wb")

    def _start_x(self):
        read_end, write_end = os.pipe()
        try:
            with self._log("xvfb") as log:
                self.processes.append(Process(
                    "Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             f"{SCREEN_SIZE[0]}x{SCREEN_SIZE[1]}x24", "-nolisten", "tcp",
                             "-noreset"],
                    stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,)))
            os.close(write_end)
            write_end = None
            self.display_name = ":" + _read_line(read_end, 20, "Xvfb")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.x = X(self.display_name)

    def _start_bus(self):
        read_end, write_end = os.pipe()
        try:
            with self._log("dbus") as log:
                self.processes.append(Process(
                    "dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                    "--nosyslog", f"--print-address={write_end}"],
                    env=self._child_env(), stdout=log, stderr=subprocess.STDOUT,
                    pass_fds=(write_end,)))
            os.close(write_end)
            write_end = None
            self.bus_address = _read_line(read_end, 20, "dbus-daemon")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _start_window_manager(self):
        with self._log("openbox") as log:
            self.processes.append(Process(
                "openbox", ["openbox", "--sm-disable"],
                env=dict(self._child_env(), DISPLAY=self.display_name,
                         DBUS_SESSION_BUS_ADDRESS=self.bus_address),
                stdout=log, stderr=subprocess.STDOUT))
        wait_for(lambda: self.x.window_manager_name() == "Openbox" or
                 not self.processes[-1].running(),
                 timeout=20, message="openbox to manage the screen")
        if not self.processes[-1].running():
            raise RuntimeError("openbox ended at start; see openbox.log in " + self.workdir)

    def _child_env(self):
        home = os.path.join(self.workdir, "desktop-home")
        os.makedirs(home, exist_ok=True)
        return _base_env(home)


class WaylandDesktop(Desktop):
    """A Wayland session with Xwayland, as Debian's default GNOME session is:
    weston with its headless back end (drawing into memory) and --xwayland,
    plus a private D-Bus session bus. WAYLAND_DISPLAY and DISPLAY both reach
    it; weston manages the X windows itself, so no other window manager runs."""

    SOCKET = "wayland-velstrand"

    def __init__(self, workdir):
        super().__init__(workdir)
        self.wayland_display = None

    def env(self):
        return dict(super().env(), WAYLAND_DISPLAY=self.wayland_display)

    def _start_x(self):
        env = self._child_env()
        log_path = os.path.join(self.workdir, "weston.log")
        with self._log("weston-output") as log:
            self.processes.append(Process(
                "weston", ["weston", "--backend=headless-backend.so", "--use-pixman",
                           f"--width={SCREEN_SIZE[0]}", f"--height={SCREEN_SIZE[1]}",
                           "--xwayland", "--no-config", "--idle-time=0",
                           f"--socket={self.SOCKET}", f"--log={log_path}"],
                env=env, stdout=log, stderr=subprocess.STDOUT))
        compositor = self.processes[-1]

        def x_display():
            if not compositor.running():
                raise RuntimeError("weston ended at start; see weston.log in " + self.workdir)
            with contextlib.suppress(FileNotFoundError), open(log_path, errors="replace") as log:
                match = re.search(r"xserver listening on display (:\d+)", log.read())
                return match and match.group(1)
        self.display_name = wait_for(x_display, timeout=20, message="weston's Xwayland display")
        # An absolute WAYLAND_DISPLAY: the client has a runtime folder of its own.
        self.wayland_display = os.path.join(env["XDG_RUNTIME_DIR"], self.SOCKET)
        # Weston starts Xwayland on this first connection.
        self.x = X(self.display_name)

    def _start_window_manager(self):
        pass


def _base_env(home):
    """The environment of a program on the private desktop, with its own HOME."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith(("XDG_", "DBUS_", "WAYLAND", "GTK_", "GDK_", "WEBKIT_"))
           and name not in ("DISPLAY", "HOME", "XAUTHORITY", "SESSION_MANAGER")}
    runtime = os.path.join(home, ".runtime")
    for folder in (".local/share", ".cache", ".config", ".runtime"):
        os.makedirs(os.path.join(home, folder), exist_ok=True)
    os.chmod(runtime, 0o700)
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=runtime,
               LANG=os.environ.get("LANG", "C.UTF-8"))
    return env


# -- X11 ----------------------------------------------------------------------

class X:
    """A connection to the test display, for what a user would see."""

    def __init__(self, display_name):
        self.display = Xlib.display.Display(display_name)
        self.root = self.display.screen().root

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def atom_name(self, atom):
        return self.display.get_atom_name(atom)

    def _property(self, window, name, type_=Xlib.X.AnyPropertyType):
        try:
            found = window.get_full_property(self.atom(name), type_)
        except Xlib.error.XError:
            return None
        return None if found is None else found.value

    def window_manager_name(self):
        check = self._property(self.root, "_NET_SUPPORTING_WM_CHECK", Xlib.Xatom.WINDOW)
        if not check:
            return None
        name = self._property(self.display.create_resource_object("window", check[0]),
                              "_NET_WM_NAME")
        return _text(name)

    def title(self, window):
        return _text(self._property(window, "_NET_WM_NAME")) or _text(
            self._property(window, "WM_NAME"))

    def pid(self, window):
        value = self._property(window, "_NET_WM_PID", Xlib.Xatom.CARDINAL)
        return int(value[0]) if value else None

    def client_windows(self):
        """Every window with WM_STATE or a title: managed client windows, also
        unmapped ones (which _NET_CLIENT_LIST leaves out). XEmbed clients (a
        tray icon, docked or waiting for a tray) are parts of other windows
        and left out."""
        found = []
        stack = [self.root]
        while stack:
            window = stack.pop()
            try:
                children = window.query_tree().children
            except Xlib.error.XError:
                continue
            for child in children:
                if self._property(child, "_XEMBED_INFO") is not None:
                    continue
                if self._property(child, "WM_STATE") is not None or \
                        self._property(child, "WM_NAME") is not None:
                    found.append(child)
                else:
                    stack.append(child)
        return found

    def find_window(self, title=None, pid=None):
        """The first client window with this title and/or process id, or None."""
        for window in self.client_windows():
            if title is not None and self.title(window) != title:
                continue
            if pid is not None and self.pid(window) != pid:
                continue
            return window
        return None

    def wait_for_window(self, title=None, pid=None, timeout=30, viewable=False):
        def find():
            window = self.find_window(title, pid)
            if window is not None and viewable and not self.is_viewable(window):
                return None
            return window
        return wait_for(find, timeout=timeout, message=lambda: (
            f"a {'shown ' if viewable else ''}window titled {title!r} (pid {pid}); windows: "
            f"{[(self.title(w), self.pid(w)) for w in self.client_windows()]}"))

    def is_viewable(self, window):
        try:
            return window.get_attributes().map_state == Xlib.X.IsViewable
        except Xlib.error.XError:
            return False

    def wm_state(self, window):
        """The ICCCM state the window manager gave the window: "normal",
        "iconic" or "withdrawn" (no WM_STATE counts as withdrawn)."""
        value = self._property(window, "WM_STATE")
        state = int(value[0]) if value else 0
        return {1: "normal", 3: "iconic"}.get(state, "withdrawn")

    def geometry(self, window):
        """(x, y, width, height) of the window's inside, x and y on the screen."""
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, geometry.width, geometry.height)

    def normal_hints(self, window):
        """WM_NORMAL_HINTS as a dict (min_size/max_size as (w, h) where set)."""
        hints = window.get_wm_normal_hints()
        if hints is None:
            return {}
        result = {"flags": hints.flags}
        if hints.flags & 0x10:  # PMinSize
            result["min_size"] = (hints.min_width, hints.min_height)
        if hints.flags & 0x20:  # PMaxSize
            result["max_size"] = (hints.max_width, hints.max_height)
        return result

    def _atom_list(self, window, name):
        value = self._property(window, name, Xlib.Xatom.ATOM)
        return [self.atom_name(atom) for atom in (value or [])]

    def icon_sizes(self, window):
        """The (width, height) of each image in the window's _NET_WM_ICON."""
        prop = self._property(window, "_NET_WM_ICON")
        values = list(prop) if prop is not None else []
        sizes = []
        while len(values) >= 2:
            width, height = values[0], values[1]
            sizes.append((width, height))
            values = values[2 + width * height:]
        return sizes

    def net_wm_state(self, window):
        """_NET_WM_STATE as atom names (e.g. "_NET_WM_STATE_MAXIMIZED_VERT")."""
        return self._atom_list(window, "_NET_WM_STATE")

    def allowed_actions(self, window):
        """_NET_WM_ALLOWED_ACTIONS as atom names (e.g. "_NET_WM_ACTION_RESIZE")."""
        return self._atom_list(window, "_NET_WM_ALLOWED_ACTIONS")

    def find_windows(self, title=None, pid=None, viewable=False):
        """Every client window with this title and/or process id (only shown
        ones with `viewable`)."""
        return [window for window in self.client_windows()
                if (title is None or self.title(window) == title)
                and (pid is None or self.pid(window) == pid)
                and (not viewable or self.is_viewable(window))]

    def active_window(self):
        """The window id in the root's _NET_ACTIVE_WINDOW, or None."""
        value = self._property(self.root, "_NET_ACTIVE_WINDOW", Xlib.Xatom.WINDOW)
        return int(value[0]) if value else None

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame the window manager drew, or None."""
        value = self._property(window, "_NET_FRAME_EXTENTS", Xlib.Xatom.CARDINAL)
        return tuple(int(v) for v in value) if value is not None and len(value) == 4 else None

    def outer_geometry(self, window):
        """(x, y, width, height) of the window with its frame, or None while
        the window manager has not told its frame."""
        extents = self.frame_extents(window)
        if extents is None:
            return None
        left, right, top, bottom = extents
        x, y, width, height = self.geometry(window)
        return (x - left, y - top, width + left + right, height + top + bottom)

    def popup_at(self, x, y, pid=None):
        """(width, height) of a shown override-redirect window (a menu) whose
        top-left corner is at x, y on the screen, or None."""
        for child in self.root.query_tree().children:
            try:
                attributes = child.get_attributes()
                if not attributes.override_redirect or attributes.map_state != Xlib.X.IsViewable:
                    continue
                if pid is not None and self.pid(child) not in (None, pid):
                    continue
                geometry = child.get_geometry()
            except Xlib.error.XError:
                continue
            if (geometry.x, geometry.y) == (x, y) and geometry.width > 1 and geometry.height > 1:
                return (geometry.width, geometry.height)
        return None

    def request_close(self, window):
        """What a title bar's close button does: ask the window manager."""
        message = xevent.ClientMessage(window=window, client_type=self.atom("_NET_CLOSE_WINDOW"),
                                       data=(32, [Xlib.X.CurrentTime, 2, 0, 0, 0]))
        self.root.send_event(message,
                             event_mask=Xlib.X.SubstructureRedirectMask | Xlib.X.SubstructureNotifyMask)
        self.display.flush()

    def screenshot(self, path, window=None):
        """Writes the screen (or the window's area) to a PNG file; returns an
        Image for looking at pixels."""
        self.display.sync()
        if window is None:
            x, y, width, height = 0, 0, *SCREEN_SIZE
        else:
            x, y, width, height = self.geometry(window)
            x, y = max(x, 0), max(y, 0)
            width, height = min(width, SCREEN_SIZE[0] - x), min(height, SCREEN_SIZE[1] - y)
        raw = self.root.get_image(x, y, width, height, Xlib.X.ZPixmap, 0xFFFFFFFF)
        image = Image(width, height, raw.data)
        image.save_png(path)
        return image

    def wait_for_pixel(self, window, point, colour, path, timeout=20):
        """Takes screenshots of the window into `path` until the pixel at
        `point` (inside the window) has `colour` (r, g, b); returns that Image.
        The web engine paints a loaded page a few seconds later under Xvfb."""
        seen = []

        def painted():
            image = self.screenshot(path, window)
            seen.append(image.pixel(*point))
            return image if seen[-1] == tuple(colour) else None
        return wait_for(painted, timeout=timeout, interval=0.2, message=lambda: (
            f"colour {colour} at {point} of the window (last seen {seen[-1:]}, see {path})"))


def _text(value):
    if value is None:
        return None
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    return str(value)


class Image:
    """A screenshot: 32-bit BGRX rows as the X server sends them at depth 24."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = bytes(data)

    def pixel(self, x, y):
        """(r, g, b) at x, y."""
        offset = (y * self.width + x) * 4
        blue, green, red = self.data[offset:offset + 3]
        return (red, green, blue)

    def colours(self):
        """How many distinct colours the image has."""
        return len({self.data[i:i + 3] for i in range(0, len(self.data), 4)})

    def most_common_colour(self):
        """(r, g, b) that the most pixels have: a window's background."""
        counts = collections.Counter(self.data[i:i + 3] for i in range(0, len(self.data), 4))
        blue, green, red = counts.most_common(1)[0][0]
        return (red, green, blue)

    def save_png(self, path):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            row = self.data[y * self.width * 4:(y + 1) * self.width * 4]
            for x in range(0, len(row), 4):
                rows += bytes((row[x + 2], row[x + 1], row[x]))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
            out.write(chunk(b"IEND", b""))


# -- keys ---------------------------------------------------------------------

def xdotool(desktop, *arguments):
    """Runs xdotool on the test display (real input events through XTEST);
    returns what it printed."""
    env = dict(os.environ, DISPLAY=desktop.display_name)
    return subprocess.run(["xdotool", *arguments], env=env, check=True, timeout=20,
                          stdout=subprocess.PIPE, text=True).stdout


def send_keys(desktop, *keys, window=None):
    """Types key combinations ("ctrl+q", "F5", ...) as real key events (XTEST),
    into `window` after focusing it, or wherever the focus is."""
    if window is not None:
        xdotool(desktop, "windowactivate", "--sync", str(window.id))
    xdotool(desktop, "key", "--clearmodifiers", *keys)


def hold_key(desktop, key, seconds):
    """Presses `key`, keeps it down for `seconds` (the server repeats it as a
    held key does), and lets it go."""
    xdotool(desktop, "keydown", key)
    try:
        time.sleep(seconds)
    finally:
        xdotool(desktop, "keyup", key)


def click(desktop, x, y, window=None):
    """A real pointer click (button 1) at x, y of `window`, or of the screen."""
    where = ["--window", str(window.id)] if window is not None else []
    xdotool(desktop, "mousemove", *where, str(x), str(y))
    time.sleep(0.2)  # lets a menu under the pointer select its entry first
    xdotool(desktop, "click", "1")


# -- D-Bus --------------------------------------------------------------------

def _gio():
    import warnings
    with warnings.catch_warnings():
        # PyGObject's importer predates exec_module(); unittest would show it.
        warnings.simplefilter("ignore", ImportWarning)
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
    return Gio, GLib


class SessionBus:
    """A connection of the test's own to the private session bus."""

    def __init__(self, address):
        self.Gio, self.GLib = _gio()
        self.connection = self.Gio.DBusConnection.new_for_address_sync(
            address, self.Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            self.Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def close(self):
        self.connection.close_sync(None)

    def call(self, name, path, interface, method, signature=None, arguments=(),
             reply_type=None, timeout_ms=5000):
        """Calls a method; answers the unpacked reply (a tuple) or None."""
        parameters = self.GLib.Variant(signature, arguments) if signature else None
        reply = self.connection.call_sync(
            name, path, interface, method, parameters,
            self.GLib.VariantType(reply_type) if reply_type else None,
            self.Gio.DBusCallFlags.NONE, timeout_ms, None)
        return reply.unpack() if reply is not None else None


class TrayItem:
    """A StatusNotifierItem on the bus and the menu it exports
    (org.kde.StatusNotifierItem, com.canonical.dbusmenu)."""

    PATH = "/StatusNotifierItem"
    INTERFACE = "org.kde.StatusNotifierItem"

    def __init__(self, bus, service):
        self.bus = bus
        self.service = service

    def property(self, name):
        return self.bus.call(self.service, self.PATH, "org.freedesktop.DBus.Properties", "Get",
                             "(ss)", (self.INTERFACE, name), "(v)")[0]

    def call(self, method, signature=None, arguments=()):
        return self.bus.call(self.service, self.PATH, self.INTERFACE, method, signature, arguments)

    def menu_layout(self):
        """The top-level entries: (id, properties, children) each."""
        _, (_, _, children) = self.bus.call(self.service, self.property("Menu"),
                                            "com.canonical.dbusmenu", "GetLayout", "(iias)",
                                            (0, -1, []), "(u(ia{sv}av))")
        return children

    def menu_entry(self, label):
        """The properties of the entry with this label, or None."""
        return next((properties for _, properties, _ in self.menu_layout()
                     if properties.get("label") == label), None)

    def choose(self, label, ends_client=False):
        """What a tray host sends when the user clicks the entry. With
        `ends_client`, the client may end before it answers."""
        entry_id = next((entry_id for entry_id, properties, _ in self.menu_layout()
                         if properties.get("label") == label), None)
        if entry_id is None:
            raise AssertionError(f"no menu entry {label!r}")
        try:
            self.bus.call(self.service, self.property("Menu"), "com.canonical.dbusmenu", "Event",
                          "(isvu)", (entry_id, "clicked", self.bus.GLib.Variant("i", 0), 0))
        except self.bus.GLib.Error as error:
            if not (ends_client and "NoReply" in error.message):
                raise


class Watcher:
    """The stand-in StatusNotifierWatcher (sni_watcher.py) on the private bus:
    it takes the name org.kde.StatusNotifierWatcher and records each item
    that registers."""

    def __init__(self, desktop, log_path):
        self._lines = queue.Queue()
        with open(log_path, "ab") as log:
            self.process = Process("sni_watcher",
                                   [sys.executable, os.path.join(HERE, "sni_watcher.py"),
                                    desktop.bus_address],
                                   env=desktop._child_env(), stdout=subprocess.PIPE, stderr=log)
        threading.Thread(target=self._read, args=(self.process.popen.stdout,), daemon=True).start()
        if self._wait_line(r"^ready$", 15) is None:
            self.stop()
            raise RuntimeError("the stand-in StatusNotifierWatcher did not start")

    def _read(self, stream):
        for line in iter(stream.readline, b""):
            self._lines.put(line.decode("utf-8", "replace").rstrip("\n"))
        stream.close()

    def _wait_line(self, pattern, timeout):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self._lines.get(timeout=left)
            except queue.Empty:
                return None
            match = re.search(pattern, line)
            if match:
                return match

    def wait_for_registration(self, timeout=20):
        """The (sender, service) of the next item that registers, or None."""
        match = self._wait_line(r"^registered (\S+) (\S+)$", timeout)
        return match.groups() if match else None

    def stop(self):
        self.process.stop()


# -- the client ---------------------------------------------------------------

XDG_OPEN_STAND_IN = """#!/bin/sh
# Records what the client asked to open: one JSON line a call, with its
# process id (the order of the calls) and its arguments.
exec /usr/bin/python3 -c 'import json, sys
with open(sys.argv[1], "a", encoding="utf-8") as log:
    log.write(json.dumps([int(sys.argv[2])] + sys.argv[3:]) + "\\n")' {log} $$ "$@"
"""


class Client:
    """The real velstrand binary on the test desktop, with a home of its own."""

    def __init__(self, binary, desktop, workdir, extra_env=None):
        self.binary = binary
        self.desktop = desktop
        self.workdir = workdir
        self.home = os.path.join(workdir, "home")
        self.stdout_path = os.path.join(workdir, "client.stdout")
        self.stderr_path = os.path.join(workdir, "client.stderr")
        self.xdg_open_log = os.path.join(workdir, "xdg-open.log")
        self.extra_env = extra_env or {}
        self.process = None

    def start(self):
        stand_ins = os.path.join(self.workdir, "bin")
        os.makedirs(stand_ins, exist_ok=True)
        xdg_open = os.path.join(stand_ins, "xdg-open")
        with open(xdg_open, "w", encoding="utf-8") as script:
            script.write(XDG_OPEN_STAND_IN.format(log=_shell_quote(self.xdg_open_log)))
        os.chmod(xdg_open, 0o755)

        env = program_env(self.desktop, self.home)
        env["PATH"] = stand_ins + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
        for name, value in self.extra_env.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = Process("velstrand", [self.binary], env=env, stdout=out, stderr=err)
        return self

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process is not None and self.process.running()

    def exit_code(self):
        return None if self.process is None else self.process.popen.poll()

    def wait_exit(self, timeout=20):
        return self.process.popen.wait(timeout)

    def stop(self, report=True):
        """Ends the client; with `report`, shows its standard error (CTest
        prints it when a test fails)."""
        if self.process is None:
            return None
        code = self.process.stop()
        if report:
            sys.stderr.write(f"--- velstrand ended with {code}; its standard error:\n"
                         f"{self.stderr()}--- end\n")
        return code

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as err:
            return err.read()

    def stdout(self):
        with open(self.stdout_path, encoding="utf-8", errors="replace") as out:
            return out.read()

    def opened(self):
        """The argument lists the client gave xdg-open, in the order it started
        them (by process id: calls close together may log in either order)."""
        if not os.path.exists(self.xdg_open_log):
            return []
        with open(self.xdg_open_log, encoding="utf-8") as log:
            calls = [json.loads(line) for line in log if line.strip()]
        return [arguments for _, *arguments in sorted(calls, key=lambda call: call[0])]


def program_env(desktop, home):
    """The environment of a web-engine program on `desktop`, with its own HOME
    (a fresh one is a fresh profile)."""
    env = _base_env(home)
    env.update(desktop.env())
    env.update(WEB_ENGINE_ENV)
    return env


def _shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


# The web engine needs no variables of its own here, so none are set (later
# tests can add to this). WebKitGTK 4.1 starts its web and network processes
# without the bubblewrap sandbox unless the program turns the sandbox on, so
# running as root in a container is no obstacle; with no GPU (Xvfb, no
# /dev/dri) it paints through shared memory by itself, and the login page
# shows without WEBKIT_DISABLE_DMABUF_RENDERER or WEBKIT_DISABLE_COMPOSITING_MODE.
# A Wayland session of the caller is kept out by _base_env.
WEB_ENGINE_ENV = {}


# -- the test case ------------------------------------------------------------

class Settings:
    """What the build told the tests."""

    def __init__(self):
        missing = [name for name in ("VELSTRAND_E2E_BINARY", "VELSTRAND_E2E_CERT",
                                     "VELSTRAND_E2E_KEY", "VELSTRAND_E2E_PORT")
                   if not os.environ.get(name)]
        if missing:
            raise RuntimeError("set " + ", ".join(missing) + " (CTest does: run the e2e tests "
                               "with ctest -L e2e in a -DVELSTRAND_STANDIN_SITE=ON build)")
        self.binary = os.environ["VELSTRAND_E2E_BINARY"]
        self.cert = os.environ["VELSTRAND_E2E_CERT"]
        self.key = os.environ["VELSTRAND_E2E_KEY"]
        self.port = int(os.environ["VELSTRAND_E2E_PORT"])
        self.artifacts = os.environ.get("VELSTRAND_E2E_ARTIFACTS") or None
        self.private_network = os.environ.get("VELSTRAND_E2E_PRIVATE_NETWORK") == "1"


class ClientTestCase(unittest.TestCase):
    """Base of the end-to-end tests. The desktop and the stand-in site live as
    long as the class; the client is started afresh for each test (unless
    `start_client` is False: then the test calls self.launch_client())."""

    start_client = True
    desktop_class = Desktop

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.settings = Settings()
        cls.workdir = tempfile.mkdtemp(prefix="velstrand-e2e-")
        cls.addClassCleanup(shutil.rmtree, cls.workdir, ignore_errors=True)
        cls.artifacts = cls.settings.artifacts or os.path.join(cls.workdir, "artifacts")
        os.makedirs(cls.artifacts, exist_ok=True)
        cls.desktop = cls.desktop_class(cls.workdir)
        cls.desktop.start()
        cls.addClassCleanup(cls.desktop.stop)
        cls.x = cls.desktop.x
        if cls.settings.private_network:
            # After the desktop: Xvfb picks its display number where the other
            # X servers' sockets are seen. The programs started from now on
            # reach it and the bus through their socket files.
            enter_private_network()
        cls.site = StandInSite(cls.settings.cert, cls.settings.key, cls.settings.port,
                               log_path=os.path.join(cls.workdir, "site.log"))
        cls.site.start()
        cls.addClassCleanup(cls.site.stop)

    def setUp(self):
        super().setUp()
        self.site.clear()
        self.client = self.launch_client() if self.start_client else None

    def launch_client(self, **extra_env):
        """Starts a velstrand process with a fresh home; it is stopped after the test.
        Each keyword sets an environment variable; None removes it."""
        workdir = tempfile.mkdtemp(prefix="client-", dir=self.workdir)
        client = Client(self.settings.binary, self.desktop, workdir, extra_env)
        self.addCleanup(client.stop)
        return client.start()

    def wait_for(self, condition, timeout=20.0, interval=0.1, message="condition"):
        return wait_for(condition, timeout, interval, message)

    def main_window(self, client=None, viewable=True, timeout=30):
        """The client's window titled Velstrand (shown, unless viewable=False)."""
        client = client or self.client
        return self.x.wait_for_window(title="Velstrand", pid=client.pid, viewable=viewable,
                                      timeout=timeout)

    def artifact(self, name):
        """A path for a file the test keeps (screenshots), named after the test."""
        return os.path.join(self.artifacts, f"{self.id()}.{name}")

    def screenshot(self, name, window=None):
        """Saves a screenshot under the artifacts folder; returns (path, Image)."""
        path = self.artifact(name + ".png")
        return path, self.x.screenshot(path, window)

    def send_keys(self, *keys, window=None):
        send_keys(self.desktop, *keys, window=window)

    def hold_key(self, key, seconds):
        hold_key(self.desktop, key, seconds)

    def click(self, x, y, window=None):
        click(self.desktop, x, y, window)

    def xdotool(self, *arguments):
        return xdotool(self.desktop, *arguments)

    @property
    def game_host(self):
        """The host the binary was built for: "localhost:PORT"."""
        return f"localhost:{self.settings.port}"

    @property
    def bus(self):
        """The test's own connection to the private session bus (made on first use)."""
        cls = type(self)
        if getattr(cls, "_bus", None) is None:
            cls._bus = SessionBus(self.desktop.bus_address)
            cls.addClassCleanup(cls._close_bus)
        return cls._bus

    @classmethod
    def _close_bus(cls):
        cls._bus.close()
        cls._bus = None

    def start_watcher(self):
        """Starts a stand-in StatusNotifierWatcher; it is stopped after the test."""
        watcher = Watcher(self.desktop, os.path.join(self.workdir, "watcher.log"))
        self.addCleanup(watcher.stop)
        return watcher
