"""The real client under Xvfb with openbox, a private session bus, a
StatusNotifier watcher run by the test, a stand-in game site over HTTPS on
loopback and a stand-in xdg-open first on PATH."""

import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tray_site import StandInSite  # noqa: E402

try:
    import gi

    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
except (ImportError, ValueError):
    Gio = None

BINARY = os.environ.get("VELSTRAND_BINARY", "")
GAME_HOST = os.environ.get("VELSTRAND_GAME_HOST", "")
CERTIFICATE = os.environ.get("VELSTRAND_SITE_CERT", "")
KEY = os.environ.get("VELSTRAND_SITE_KEY", "")
HERE = os.path.dirname(os.path.abspath(__file__))
WATCHER = os.path.join(HERE, "sni_watcher.py")
SCREEN = (1366, 768)
LABELS = ["游戏官网", "客服中心", "全屏模式", "静音模式", "刷新", "使用帮助", "退出"]
MISSING = [tool for tool in ("Xvfb", "dbus-daemon", "openbox", "xdotool", "xwininfo", "xprop")
           if shutil.which(tool) is None]


def wait_until(predicate, timeout=15.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


class LineReader:
    """Collects a child's output lines on a thread of its own."""

    def __init__(self, stream):
        self.lines = queue.Queue()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in iter(stream.readline, ""):
            self.lines.put(line.rstrip("\n"))

    def wait_for(self, pattern, timeout=15.0):
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            try:
                line = self.lines.get(timeout=remaining)
            except queue.Empty:
                return None
            match = re.search(pattern, line)
            if match:
                return match


@unittest.skipIf(MISSING, "missing tools: %s" % ", ".join(MISSING))
@unittest.skipIf(Gio is None, "python3-gi is not installed")
@unittest.skipIf(not BINARY or not os.path.exists(BINARY), "no client binary given")
class Desktop(unittest.TestCase):
    """One X server, window manager, session bus and site for all tests."""

    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="velstrand-it-")
        cls.processes = []
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
             "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        cls.processes.append(xvfb)
        with os.fdopen(read_end) as displayfd:
            display = displayfd.readline().strip()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        cls.processes.append(bus)
        cls.bus_address = bus.stdout.readline().strip()
        bus.stdout.close()

        bin_dir = os.path.join(cls.home, "bin")
        os.makedirs(bin_dir)
        cls.opened_log = os.path.join(cls.home, "opened.log")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as script:
            script.write('#!/bin/sh\nprintf "%%s|%%s\\n" "$#" "$1" >> "%s"\n' % cls.opened_log)
        os.chmod(opener, 0o755)

        cls.env = dict(os.environ)
        for variable in ("WAYLAND_DISPLAY", "GDK_BACKEND", "GTK_CSD"):
            cls.env.pop(variable, None)
        cls.env.update({
            "DISPLAY": ":" + display,
            "DBUS_SESSION_BUS_ADDRESS": cls.bus_address,
            "HOME": cls.home,
            "XDG_DATA_HOME": os.path.join(cls.home, "data"),
            "XDG_CACHE_HOME": os.path.join(cls.home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(cls.home, "config"),
            "XDG_RUNTIME_DIR": cls.home,
            "PATH": bin_dir + os.pathsep + os.environ.get("PATH", ""),
            "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "NO_AT_BRIDGE": "1",
        })
        cls.processes.append(subprocess.Popen(["openbox"], env=cls.env,
                                              stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL))
        if not wait_until(lambda: "window id" in cls.x(["xprop", "-root",
                                                        "_NET_SUPPORTING_WM_CHECK"])):
            raise RuntimeError("openbox did not start")

        cls.bus = Gio.DBusConnection.new_for_address_sync(
            cls.bus_address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        port = int(GAME_HOST.rsplit(":", 1)[1])
        cls.site = StandInSite(port, CERTIFICATE, KEY)
        cls.site.start()

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()
        cls.bus.close_sync(None)
        for process in reversed(cls.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(cls.home, ignore_errors=True)

    @classmethod
    def x(cls, command):
        result = subprocess.run(command, env=cls.env, capture_output=True, text=True, timeout=10)
        return result.stdout

    def setUp(self):
        self.children = []
        open(self.opened_log, "w").close()

    def tearDown(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
            if child.stdout is not None:
                child.stdout.close()

    # --- helpers ---

    def start_watcher(self):
        watcher = subprocess.Popen([sys.executable, WATCHER, self.bus_address], env=self.env,
                                   stdout=subprocess.PIPE, text=True)
        self.children.append(watcher)
        reader = LineReader(watcher.stdout)
        self.assertIsNotNone(reader.wait_for("^ready$"), "the watcher did not start")
        return reader

    def start_client(self):
        log = open(os.path.join(self.home, "client-%s.log" % self.id().rsplit(".", 1)[1]), "w")
        client = subprocess.Popen([BINARY], env=self.env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.children.insert(0, client)
        return client

    def start_client_with_tray(self):
        watcher = self.start_watcher()
        client = self.start_client()
        registered = watcher.wait_for(r"^registered (\S+) (\S+)$")
        self.assertIsNotNone(registered, "the client registered no tray icon")
        return client, registered.group(2)

    def call(self, name, path, interface, method, parameters, reply_type=None):
        reply = self.bus.call_sync(name, path, interface, method, parameters,
                                   GLib.VariantType(reply_type) if reply_type else None,
                                   Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack() if reply is not None else None

    def item_property(self, item, name):
        return self.call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)), "(v)")[0]

    def menu_path(self, item):
        return self.item_property(item, "Menu")

    def layout(self, item):
        _, (_, _, children) = self.call(item, self.menu_path(item), "com.canonical.dbusmenu",
                                        "GetLayout", GLib.Variant("(iias)", (0, -1, [])),
                                        "(u(ia{sv}av))")
        return children

    def menu_id(self, item, label):
        for child_id, properties, _ in self.layout(item):
            if properties.get("label") == label:
                return child_id
        self.fail("no menu entry %s" % label)

    def choose(self, item, label):
        self.call(item, self.menu_path(item), "com.canonical.dbusmenu", "Event",
                  GLib.Variant("(isvu)", (self.menu_id(item, label), "clicked",
                                          GLib.Variant("i", 0), 0)))

    def main_window(self, visible=True):
        def find():
            command = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + [
                "--name", "^Velstrand$"]
            found = self.x(command).split()
            return found[0] if found else None
        return wait_until(find)

    def opened(self):
        with open(self.opened_log) as log:
            return [line.rstrip("\n") for line in log if line.strip()]

    def toggle_state(self, item, label):
        for _, properties, _ in self.layout(item):
            if properties.get("label") == label:
                return properties.get("toggle-state")
        return None

    # --- tests ---

    def test_the_item_registers_with_its_tooltip_and_a_32_pixel_icon(self):
        _, item = self.start_client_with_tray()
        tooltip = self.item_property(item, "ToolTip")
        self.assertEqual(tooltip[2], "Velstrand")
        pixmaps = self.item_property(item, "IconPixmap")
        self.assertEqual(len(pixmaps), 1)
        width, height, pixels = pixmaps[0]
        self.assertEqual((width, height, len(pixels)), (32, 32, 4096))
        self.assertFalse(self.item_property(item, "ItemIsMenu"))
        self.assertEqual(self.item_property(item, "Status"), "Active")

    def test_the_menu_lists_seven_entries_in_display_order_with_the_mute_mark_off(self):
        _, item = self.start_client_with_tray()
        children = self.layout(item)
        self.assertEqual([properties.get("label") for _, properties, _ in children], LABELS)
        toggles = {properties["label"]: (properties.get("toggle-type"),
                                         properties.get("toggle-state"))
                   for _, properties, _ in children}
        self.assertEqual(toggles["静音模式"], ("checkmark", 0))
        self.assertTrue(all(toggles[label] == (None, None) for label in LABELS
                            if label != "静音模式"))

    def test_mute_flips_its_mark_on_every_choice(self):
        _, item = self.start_client_with_tray()
        self.choose(item, "静音模式")
        self.assertTrue(wait_until(lambda: self.toggle_state(item, "静音模式") == 1))
        self.choose(item, "静音模式")
        self.assertTrue(wait_until(lambda: self.toggle_state(item, "静音模式") == 0))

    def test_refresh_reloads_the_page(self):
        _, item = self.start_client_with_tray()
        login = "/vost/client/login.php"
        self.assertTrue(wait_until(lambda: self.site.count(login) >= 1, timeout=30),
                        "the login page was never requested")
        before = self.site.count(login)
        self.choose(item, "刷新")
        self.assertTrue(wait_until(lambda: self.site.count(login) > before, timeout=30))

    def test_official_site_and_service_open_their_addresses_with_xdg_open(self):
        _, item = self.start_client_with_tray()
        self.choose(item, "游戏官网")
        self.choose(item, "客服中心")
        self.assertTrue(wait_until(lambda: len(self.opened()) == 2))
        self.assertEqual(self.opened(), ["1|https://%s/vost/" % GAME_HOST,
                                         "1|https://%s/service/" % GAME_HOST])

    def test_activate_shows_and_focuses_a_hidden_window(self):
        _, item = self.start_client_with_tray()
        window = self.main_window()
        self.assertIsNotNone(window)
        self.x(["xdotool", "windowunmap", "--sync", window])
        self.assertIsNone(wait_until(lambda: window in self.x(
            ["xdotool", "search", "--onlyvisible", "--name", "^Velstrand$"]).split() or None,
            timeout=1))
        self.call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                  GLib.Variant("(ii)", (10, 10)))
        self.assertEqual(self.main_window(), window)
        self.assertTrue(wait_until(
            lambda: self.x(["xdotool", "getactivewindow"]).strip() == window))

    def test_quit_ends_the_process_with_exit_code_0(self):
        client, item = self.start_client_with_tray()
        self.assertIsNotNone(self.main_window())
        self.choose(item, "退出")
        self.assertEqual(client.wait(15), 0)

    def test_the_context_menu_opens_where_the_host_asks_and_its_choices_act(self):
        client, item = self.start_client_with_tray()
        self.assertIsNotNone(self.main_window())
        self.call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu",
                  GLib.Variant("(ii)", (100, 100)))

        def popup():
            name = os.path.basename(BINARY)
            for line in self.x(["xwininfo", "-root", "-children"]).splitlines():
                match = re.search(r'"%s".*\s(\d+)x(\d+)\+100\+100\s' % re.escape(name), line)
                if match:
                    return int(match.group(1)), int(match.group(2))
            return None

        size = wait_until(popup)
        self.assertIsNotNone(size, "no menu opened")
        width, height = size
        # 退出 is the last of seven entries.
        self.x(["xdotool", "mousemove", str(100 + width // 2),
                str(100 + height - height // 14)])
        time.sleep(0.3)
        self.x(["xdotool", "click", "1"])
        self.assertEqual(client.wait(15), 0)

    def test_help_opens_its_dialog_while_the_window_keeps_working(self):
        _, item = self.start_client_with_tray()
        self.choose(item, "使用帮助")
        dialog = wait_until(lambda: self.x(["xdotool", "search", "--onlyvisible", "--name",
                                            "^使用帮助$"]).split())
        self.assertTrue(dialog, "no help dialog appeared")
        # The event loop still answers while the dialog is open.
        self.choose(item, "游戏官网")
        self.assertTrue(wait_until(lambda: len(self.opened()) == 1))
        self.choose(item, "使用帮助")
        self.assertTrue(wait_until(lambda: len(self.x(
            ["xdotool", "search", "--onlyvisible", "--name", "^使用帮助$"]).split()) == 2))

    def test_the_item_registers_again_with_a_watcher_that_starts_later(self):
        _, item = self.start_client_with_tray()
        first = self.children.pop()
        first.terminate()
        first.wait(5)
        first.stdout.close()
        watcher = self.start_watcher()
        registered = watcher.wait_for(r"^registered (\S+) (\S+)$")
        self.assertIsNotNone(registered, "no registration with the new watcher")
        self.assertEqual(registered.group(2), item)

    def test_without_a_watcher_the_client_still_starts_and_shows_its_window(self):
        client = self.start_client()
        self.assertIsNotNone(self.main_window())
        time.sleep(1)
        self.assertIsNone(client.poll())

    def test_the_window_is_centred_on_the_screen_for_its_outer_size(self):
        self.start_client()
        window = self.main_window()
        self.assertIsNotNone(window)

        def frame():
            extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                                self.x(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]))
            info = self.x(["xwininfo", "-id", window])
            fields = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)",
                                     info, re.M))
            if not extents or len(fields) < 4:
                return None
            left, right, top, bottom = map(int, extents.groups())
            x = int(fields["Absolute upper-left X"]) - left
            y = int(fields["Absolute upper-left Y"]) - top
            return (x, y, int(fields["Width"]) + left + right,
                    int(fields["Height"]) + top + bottom)

        self.assertTrue(wait_until(frame))
        x, y, width, height = frame()
        self.assertEqual((x, y), (int(SCREEN[0] / 2) - int(width / 2),
                                  int(SCREEN[1] / 2) - int(height / 2)),
                         "outer size %dx%d" % (width, height))


if __name__ == "__main__":
    unittest.main()
