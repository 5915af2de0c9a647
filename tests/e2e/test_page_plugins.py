"""The plug-ins' page scripts in the real client: native dialogs for alert and
confirm, desktop notifications, and links that open outside the window."""

import json
import os
import subprocess
import time
import unittest

from harness import wait_for
from notification_server import NotificationServer
from page_steps import StepsPageTestCase

MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
VALIDATION_ERROR = ("Scoped command argument at position 0 was found, but failed regex "
                    r"validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+")


class PagePluginsTest(StepsPageTestCase):
    """The login address serves the plug-in page, which runs the test's steps."""

    def start(self, notification_capabilities=None):
        """Starts the notification server (when asked), then the client, and
        waits for the plug-in page."""
        if notification_capabilities is not None:
            self.server = NotificationServer(self.desktop, self.workdir_for_test(),
                                             notification_capabilities).start()
            self.addCleanup(self.server.stop)
        self.client = self.launch_client()
        self.window = self.main_window()
        loaded = self.wait_for_steps_page()
        self.assertTrue(loaded["shell"], "the page has no shell object")

    def workdir_for_test(self):
        path = os.path.join(self.workdir, self.id().rsplit(".", 1)[-1])
        os.makedirs(path, exist_ok=True)
        return path

    def dialog(self, title="Velstrand"):
        """A shown window of the client with this title other than the main window."""
        def find():
            for window in self.x.client_windows():
                if window.id != self.window.id and self.x.pid(window) == self.client.pid and \
                        self.x.title(window) == title and self.x.is_viewable(window):
                    return window
            return None
        return wait_for(find, timeout=20, message=lambda: (
            f"a dialog titled {title!r}; windows: "
            f"{[(self.x.title(w), self.x.pid(w)) for w in self.x.client_windows()]}"))

    def no_dialog(self, title="Velstrand"):
        return not any(window.id != self.window.id and self.x.pid(window) == self.client.pid
                       and self.x.title(window) == title and self.x.is_viewable(window)
                       for window in self.x.client_windows())

    # -- dialog -------------------------------------------------------------------

    def test_alert_shows_a_native_message_dialog_titled_with_the_product_name(self):
        self.start()
        self.assertEqual(self.run_step("alert('Hello from the page'); return 'sent';"), "sent")
        dialog = self.dialog()
        self.screenshot("alert", dialog)
        self.send_keys("Return", window=dialog)
        self.wait_for(self.no_dialog, message="the alert to close")

    def test_an_alert_on_loading_the_game_page_is_centred_on_the_maximised_window(self):
        self.start()
        self.steps.go_to_game_page(wait=False)
        # The page asks while the window is still taking its maximised size.
        self.steps.send("alert('Welcome'); return 'sent';")
        dialog = self.dialog()

        def centre(window):
            x, y, width, height = self.x.geometry(window)
            return (x + width // 2, y + height // 2)
        self.wait_for(lambda: MAXIMISED <= set(self.x.net_wm_state(self.window)),
                      message="the window maximised")
        # The dialog's title bar puts its inside a little lower.
        self.wait_for(lambda: all(abs(d - w) < 30 for d, w in
                                  zip(centre(dialog), centre(self.window))),
                      timeout=5, message=lambda: (f"the alert centred at {centre(dialog)} on "
                                                  f"the window centred at {centre(self.window)}"))

    def test_confirm_resolves_true_for_ok_and_false_for_escape(self):
        self.start()
        for key, expected in (("Return", True), ("Escape", False)):
            with self.subTest(key=key):
                step = self.steps.send("return await confirm('Go on?');")
                dialog = self.dialog()
                self.send_keys(key, window=dialog)
                result = self.steps.result(step)
                self.assertEqual(result, {"step": step, "ok": True, "value": expected})
                self.wait_for(self.no_dialog, message="the confirmation to close")

    def test_a_dialog_command_with_a_wrong_argument_type_fails_and_shows_nothing(self):
        self.start()
        error = self.failed_step(
            "return await window.__VEMMEL__.dialog.message('m', {kind: 'fatal'});")
        self.assertEqual(error, "invalid args `kind` for command `message`: unknown variant "
                                "`fatal`, expected one of `info`, `warning`, `error`")
        time.sleep(1)
        self.assertTrue(self.no_dialog())

    def test_an_open_dialog_answers_null_when_cancelled(self):
        self.start()
        step = self.steps.send(
            "return await window.__VEMMEL__.dialog.open({title: 'Pick a save file',"
            " filters: [{name: 'Saves', extensions: ['sav']}]});")
        dialog = self.dialog(title="Pick a save file")
        self.screenshot("open", dialog)
        self.send_keys("Escape", window=dialog)
        self.assertEqual(self.steps.result(step), {"step": step, "ok": True, "value": None})

    def test_an_open_dialog_answers_the_file_the_user_picks(self):
        self.start()
        folder = self.workdir_for_test()
        chosen = os.path.join(folder, "slot1.sav")
        with open(chosen, "w", encoding="utf-8") as save:
            save.write("save")
        step = self.steps.send(
            "return await window.__VEMMEL__.dialog.open({title: 'Pick a save file',"
            f" defaultPath: {json.dumps(folder)}}});")
        dialog = self.dialog(title="Pick a save file")
        self.send_keys("ctrl+l", window=dialog)
        subprocess_env = dict(os.environ, DISPLAY=self.desktop.display_name)
        subprocess.run(["xdotool", "type", "--delay", "20", chosen], env=subprocess_env,
                       check=True, timeout=30)
        self.send_keys("Return")
        self.assertEqual(self.steps.result(step), {"step": step, "ok": True, "value": chosen})

    # -- notification ---------------------------------------------------------------

    def test_a_page_notification_reaches_the_desktop_with_its_body_escaped_for_markup(self):
        self.start(notification_capabilities=["body", "body-markup"])
        self.run_step("new Notification('Title <b>1</b>', {body: 'a < b & c > d'}); return 1;")
        call = self.server.wait_for_notify()
        self.assertEqual(call["summary"], "Title <b>1</b>")
        self.assertEqual(call["body"], "a &lt; b &amp; c &gt; d")
        self.assertEqual(call["app_name"], "Velstrand")
        # The server's capabilities are asked once, before its first notification.
        self.run_step("new Notification('Second', {body: '<i>'}); return 2;")
        self.assertEqual(self.server.wait_for_notify(lambda c: c["summary"] == "Second")["body"],
                         "&lt;i&gt;")
        self.assertEqual([c["method"] for c in self.server.calls()],
                         ["GetCapabilities", "Notify", "Notify"])

    def test_a_page_notification_keeps_its_body_for_a_server_without_markup(self):
        self.start(notification_capabilities=["body"])
        self.run_step("new Notification('Plain', {body: 'a < b & c'}); return 1;")
        call = self.server.wait_for_notify()
        self.assertEqual((call["summary"], call["body"]), ("Plain", "a < b & c"))

    def test_request_permission_grants_and_sets_the_read_only_permission(self):
        self.start(notification_capabilities=["body"])
        value = self.run_step(
            "const answer = await Notification.requestPermission();"
            "Notification.permission = 'denied';"
            "return [answer, Notification.permission];")
        self.assertEqual(value, ["granted", "granted"])

    def test_a_notification_without_a_server_on_the_bus_fails_without_hanging(self):
        self.start()
        started = time.monotonic()
        error = self.failed_step(
            "return await window.__VEMMEL__.core.invoke('plugin:notification|notify',"
            " {options: {title: 'nobody listens'}});", timeout=15)
        self.assertIn("did not show the notification", error)
        self.assertLess(time.monotonic() - started, 15)

    def test_a_page_notification_the_desktop_cannot_show_fires_its_error_event(self):
        self.start()
        heard = self.run_step(
            "const shown = new Notification('nobody listens', {body: 'b'});"
            "const heard = [];"
            "await new Promise((resolve, reject) => {"
            "  shown.onerror = (event) => { heard.push('on' + event.type); resolve(); };"
            "  shown.addEventListener('error', (event) => heard.push(event.type));"
            "  setTimeout(() => reject(new Error('no error event within 5 s')), 5000);"
            "});"
            "return heard;")
        self.assertCountEqual(heard, ["onerror", "error"])

    # -- positioner -------------------------------------------------------------------

    def test_move_window_puts_the_window_in_the_corners_of_its_monitor(self):
        self.start()
        screen_width, screen_height = 1366, 768
        # The frame around the inside is a few pixels wide and a title bar high.
        frame = 40
        checks = {
            "TopLeft": lambda x, y, w, h: x < frame and y < frame,
            "BottomRight": lambda x, y, w, h: (screen_width - frame < x + w <= screen_width and
                                               screen_height - frame < y + h <= screen_height),
            "Center": lambda x, y, w, h: (abs(x + w / 2 - screen_width / 2) < frame and
                                          abs(y + h / 2 - screen_height / 2) < frame),
        }
        for name, placed in checks.items():
            with self.subTest(position=name):
                self.run_step("const p = window.__VEMMEL__.positioner;"
                              f"return await p.moveWindow(p.Position.{name});")
                self.wait_for(lambda: placed(*self.x.geometry(self.window)),
                              message=lambda: f"{name}: inside at {self.x.geometry(self.window)}")

    # -- shell ----------------------------------------------------------------------

    def click_new_window_link(self, address):
        return ("const link = document.createElement('a');"
                f"link.href = {json.dumps(address)}; link.target = '_blank';"
                "link.textContent = 'link'; document.body.appendChild(link);"
                "const event = new MouseEvent('click', {bubbles: true, cancelable: true});"
                "link.dispatchEvent(event);"
                "return event.defaultPrevented;")

    def test_a_new_window_https_link_goes_to_xdg_open_and_not_to_the_window(self):
        self.start()
        address = "https://www.example.org/news?id=1&x=$(id)"
        self.assertTrue(self.run_step(self.click_new_window_link(address)))
        self.wait_for(lambda: self.client.opened() == [[address]],
                      message=lambda: f"xdg-open with {address}; got {self.client.opened()}")

    def test_a_new_window_link_with_a_very_long_address_is_opened_once(self):
        self.start()
        start = "https://www.example.org/"
        address = start + "a" * (100_000 - len(start))
        self.assertTrue(self.run_step(self.click_new_window_link(address)))
        self.wait_for(lambda: self.client.opened(), message="xdg-open to be called")
        # The client still answers the page afterwards, and opened nothing more.
        self.assertEqual(self.run_step("return 'still here';"), "still here")
        self.assertTrue(self.client.running())
        self.assertEqual(self.client.opened(), [[address]])

    def test_a_local_file_link_and_a_local_path_are_not_opened(self):
        self.start()
        self.assertFalse(self.run_step(self.click_new_window_link("file:///etc/passwd")))
        error = self.failed_step("return await window.__VEMMEL__.shell.open('/etc/passwd');")
        self.assertEqual(error, VALIDATION_ERROR)
        # A link that does go out shows that nothing of the above was opened.
        self.run_step("return await window.__VEMMEL__.shell.open('mailto:help@example.org');")
        self.wait_for(lambda: self.client.opened(), message="xdg-open to be called")
        self.assertEqual(self.client.opened(), [["mailto:help@example.org"]])

    def test_an_address_with_a_nul_byte_is_refused_and_not_opened_cut_short(self):
        self.start()
        error = self.failed_step(
            "return await window.__VEMMEL__.shell.open('https://a\\u0000/evil');")
        self.assertEqual(error, "cannot start xdg-open: an argument holds a NUL byte")
        self.run_step("return await window.__VEMMEL__.shell.open('https://a/good');")
        self.wait_for(lambda: self.client.opened(), message="xdg-open to be called")
        self.assertEqual(self.client.opened(), [["https://a/good"]])

    # -- built-in commands and page hot keys ------------------------------------------

    def test_a_granted_built_in_query_answers_and_an_ungranted_command_is_refused(self):
        self.start()
        invoke = "return await window.__VEMMEL__.core.invoke"
        self.assertEqual(self.run_step(f"{invoke}('plugin:window|title');"), "Velstrand")
        self.assertEqual(self.run_step(f"{invoke}('plugin:app|version');"), "1.2.5")
        self.assertEqual(
            self.failed_step(f"{invoke}('plugin:window|set_size', "
                             "{size: {width: 100, height: 100}});"),
            "Command plugin:window|set_size not allowed by ACL")
        self.assertEqual(self.x.geometry(self.window)[2:], (600, 430))

    def test_the_programs_keys_stay_its_own_and_alt_a_still_hides_the_window(self):
        self.start()
        self.steps.go_to_game_page()
        shortcuts = "window.__VEMMEL__.globalShortcut"
        error = self.failed_step(f"return await {shortcuts}.unregister(['alt+a', 'F11']);",
                                 timeout=60)
        self.assertEqual(error, "shortcut alt+a belongs to the program and cannot be unregistered")
        self.assertTrue(self.run_step(f"return await {shortcuts}.isRegistered('alt+a');"))
        self.send_keys("alt+a")
        self.wait_for(lambda: not self.x.is_viewable(self.window), message="the window hidden")

    def test_page_hot_keys_wait_for_the_first_game_page_and_then_reach_the_page(self):
        self.start()
        register = ("return await window.__VEMMEL__.globalShortcut.register('ctrl+f9', "
                    "(event) => report({hotKey: event.shortcut, state: event.state}));")
        self.assertEqual(self.failed_step(register), "plugin global-shortcut not found")

        self.steps.go_to_game_page()

        self.assertIsNone(self.run_step(register, timeout=60))
        self.assertTrue(self.run_step(
            "return await window.__VEMMEL__.globalShortcut.isRegistered('ctrl+f9');"))
        self.send_keys("ctrl+F9")
        for state in ("Pressed", "Released"):
            self.site.wait_for_report(
                lambda r, state=state: r.get("hotKey") and r.get("state") == state, timeout=20)


if __name__ == "__main__":
    unittest.main()
