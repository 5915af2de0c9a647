"""The real client against the stand-in game site: the login window, the game
page, the hot keys and the close confirmation, as a user and the window
manager see them."""

import time
import unittest

import Xlib.X

from harness import X, ClientTestCase, TrayItem, wait_for

GAME_TITLE = ("双线12服 - Velstrand - Corvane游戏   |   小提示：1.F11键进入全屏/Esc键取消全屏. "
              "2.Alt + A 为老板键. 3.按Ctrl+R键刷新游戏.")
MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
FULL_SCREEN = "_NET_WM_STATE_FULLSCREEN"
CONFIRMATION = "请确认"
HELP = "使用帮助"
XK_F11 = 0xFFC8
XK_ESCAPE = 0xFF1B


def context_menu_report(page):
    return lambda report: report.get("page") == page and report.get("event") == "context-menu"


class GameWindowTest(ClientTestCase):

    def setUp(self):
        super().setUp()
        report = self.site.wait_for_report(context_menu_report("login"))
        self.assertIs(report["prevented"], True, "the login page kept its context menu")
        self.window = self.main_window(viewable=False)

    # --- helpers ----------------------------------------------------------
    def states(self):
        return set(self.x.net_wm_state(self.window))

    def viewable(self, window=None):
        return self.x.is_viewable(window or self.window)

    def errors(self):
        return self.client.stderr()

    def shown_windows(self):
        """The client's windows on screen."""
        return self.x.find_windows(pid=self.client.pid, viewable=True)

    def log_in(self):
        """Follows the stand-in login to the game page and waits until both of
        its load reports have been handled."""
        self.site.set_next_step("login")
        report = self.site.wait_for_report(context_menu_report("game"))
        wait_for(lambda: MAXIMISED <= self.states(), message=lambda: f"maximised: {self.states()}")
        # The second report (navigation finished) sleeps its second too.
        time.sleep(1.5)
        return report

    def press(self, key, expect, what):
        self.send_keys(key)
        wait_for(expect, timeout=10, message=f"{what} after {key}")

    def open_close_confirmation(self):
        self.x.request_close(self.window)
        dialog = wait_for(lambda: self.x.find_window(CONFIRMATION, self.client.pid),
                          message=f"a dialog titled {CONFIRMATION}")
        wait_for(lambda: self.viewable(dialog), message="the dialog to show")
        time.sleep(0.5)
        return dialog

    def answer_close_request(self, answer, dialog=None):
        dialog = dialog or self.open_close_confirmation()
        _, _, width, height = self.x.geometry(dialog)
        # The two buttons share the dialog's bottom row: the cancel button
        # ("最小化到系统托盘") on the left, OK ("关闭游戏") on the right.
        if answer == "close":
            self.click(width * 3 // 4, height - 12, window=dialog)
        elif answer == "minimise":
            self.click(width // 4, height - 12, window=dialog)
        else:
            # Esc belongs to the hot keys by now; the window manager closes
            # the dialog without a choice.
            self.x.request_close(dialog)

    # --- the tests ----------------------------------------------------------
    def test_the_page_sees_the_dark_colour_scheme_and_the_confirmation_is_drawn_dark(self):
        loaded = self.site.wait_for_report(
            lambda r: r.get("page") == "login" and r.get("event") == "loaded")
        self.assertIs(loaded["dark"], True, "prefers-color-scheme: dark does not match")
        # The login page takes this background from its dark-scheme rule.
        self.x.wait_for_pixel(self.window, (5, 5), (0x1D, 0x2A, 0x3A),
                              self.artifact("login.png"), timeout=30)
        dialog = self.open_close_confirmation()
        path, image = self.screenshot("confirmation", dialog)
        red, green, blue = image.most_common_colour()
        # The light theme's dialogs are near white; the dark one's near black.
        self.assertLess(0.2126 * red + 0.7152 * green + 0.0722 * blue, 100,
                        f"the confirmation is drawn light, see {path}")
        self.answer_close_request("close", dialog)
        self.assertEqual(self.client.wait_exit(15), 0)

    def test_the_login_page_keeps_a_fixed_600_by_430_window_without_context_menu(self):
        self.assertEqual(self.x.geometry(self.window)[2:], (600, 430))
        hints = self.x.normal_hints(self.window)
        self.assertEqual((hints.get("min_size"), hints.get("max_size")),
                         ((600, 430), (600, 430)))
        actions = self.x.allowed_actions(self.window)
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE_HORZ", actions)
        self.assertNotIn("_NET_WM_ACTION_RESIZE", actions)
        self.assertFalse(MAXIMISED & self.states())
        self.assertEqual(self.errors(), "")

    def test_the_game_page_is_maximised_resizable_titled_and_keeps_its_context_menu(self):
        report = self.log_in()
        self.assertIs(report["prevented"], False)
        self.assertTrue(MAXIMISED <= self.states())
        actions = self.x.allowed_actions(self.window)
        self.assertIn("_NET_WM_ACTION_RESIZE", actions)
        self.assertIn("_NET_WM_ACTION_MAXIMIZE_HORZ", actions)
        self.assertEqual(self.x.title(self.window), GAME_TITLE)
        _, _, width, height = self.x.geometry(self.window)
        self.assertGreater(width, 600)
        self.assertGreater(height, 430)
        self.assertEqual(self.errors(), "")

    def test_f11_switches_full_screen_esc_leaves_it_and_alt_a_hides_and_shows(self):
        self.log_in()
        self.press("F11", lambda: FULL_SCREEN in self.states(), "full screen")
        self.press("F11", lambda: FULL_SCREEN not in self.states(), "no full screen")
        self.press("F11", lambda: FULL_SCREEN in self.states(), "full screen")
        self.press("Escape", lambda: FULL_SCREEN not in self.states(), "no full screen")
        # Esc outside full screen changes nothing.
        self.send_keys("Escape")
        time.sleep(0.5)
        self.assertNotIn(FULL_SCREEN, self.states())

        # Holding F11 gives one toggle however long it is held.
        self.hold_key("F11", 1.5)
        wait_for(lambda: FULL_SCREEN in self.states(), timeout=5, message="full screen")
        time.sleep(0.5)
        self.assertIn(FULL_SCREEN, self.states())
        self.press("Escape", lambda: FULL_SCREEN not in self.states(), "no full screen")

        self.press("alt+a", lambda: not self.viewable(), "the window hidden")
        self.press("alt+a", self.viewable, "the window shown")
        # Shift+Alt+A is no hot key of the program.
        self.send_keys("shift+alt+a")
        time.sleep(0.5)
        self.assertTrue(self.viewable())
        self.assertEqual(self.errors(), "")

    def test_a_key_held_by_another_client_gives_one_error_line_and_no_hot_keys(self):
        other = X(self.desktop.display_name)
        try:
            root = other.root
            f11 = other.display.keysym_to_keycode(XK_F11)
            root.grab_key(f11, Xlib.X.AnyModifier, False, Xlib.X.GrabModeAsync,
                          Xlib.X.GrabModeAsync)
            other.display.sync()
            self.log_in()
            # A reload gives two more game-page reports; no second attempt.
            reports = len(self.site.reports())
            self.site.set_next_step("reload")
            self.site.wait_for_report(context_menu_report("game"), since=reports)
            time.sleep(2.5)
            lines = self.errors().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn("F11", lines[0])

            self.send_keys("alt+a")
            self.send_keys("Escape")
            time.sleep(1)
            self.assertTrue(self.viewable())
            # Esc, grabbed before F11 failed, went back to the desktop.
            escape = other.display.keysym_to_keycode(XK_ESCAPE)
            failures = []
            root.grab_key(escape, 0, False, Xlib.X.GrabModeAsync, Xlib.X.GrabModeAsync,
                          onerror=lambda error, request: failures.append(error))
            other.display.sync()
            self.assertEqual(failures, [])
        finally:
            other.close()

    def test_closing_the_game_in_the_confirmation_ends_the_program_with_0(self):
        self.answer_close_request("close")
        self.assertEqual(self.client.wait_exit(15), 0)

    def test_alt_a_hides_the_waiting_confirmation_with_the_window_and_its_answer_stands(self):
        watcher = self.start_watcher()
        self.assertIsNotNone(watcher.wait_for_registration(), "the client registered no tray icon")
        self.log_in()
        for answer in ("minimise", "close"):
            with self.subTest(answer=answer):
                dialog = self.open_close_confirmation()
                self.press("alt+a", lambda: not self.shown_windows(), "nothing of the client shown")
                self.press("alt+a", lambda: self.viewable() and self.viewable(dialog),
                           "the window and the confirmation shown")
                time.sleep(0.5)
                self.answer_close_request(answer, dialog)
                if answer == "close":
                    self.assertEqual(self.client.wait_exit(15), 0)
                    break
                wait_for(lambda: self.x.wm_state(self.window) == "withdrawn",
                         message=lambda: f"the window hidden ({self.x.wm_state(self.window)})")
                # No press held behind the dialog brings it back.
                time.sleep(2)
                self.assertEqual(self.x.wm_state(self.window), "withdrawn")
                self.press("alt+a", self.viewable, "the window shown")
        self.assertEqual(self.errors(), "")

    def test_alt_a_hides_the_help_dialogs_with_the_window_and_only_it_brings_them_back(self):
        watcher = self.start_watcher()
        registered = watcher.wait_for_registration()
        self.assertIsNotNone(registered, "the client registered no tray icon")
        item = TrayItem(self.bus, registered[1])
        self.log_in()

        def help_dialogs():
            return self.x.find_windows(title=HELP, pid=self.client.pid, viewable=True)
        item.choose(HELP)
        item.choose(HELP)
        dialogs = wait_for(lambda: help_dialogs() if len(help_dialogs()) == 2 else None,
                           message="two help dialogs")
        self.press("alt+a", lambda: not self.shown_windows(), "nothing of the client shown")
        # The tray brings back the window alone.
        item.call("Activate", "(ii)", (10, 10))
        wait_for(self.viewable, message="the window shown")
        time.sleep(0.5)
        self.assertEqual(help_dialogs(), [])
        self.press("alt+a", lambda: not self.shown_windows(), "nothing of the client shown")
        self.press("alt+a", lambda: self.viewable() and len(help_dialogs()) == 2,
                   "the window and both help dialogs shown")
        for dialog in dialogs:
            self.send_keys("Return", window=dialog)
        wait_for(lambda: not help_dialogs(), message="both help dialogs answered")
        self.assertTrue(self.viewable())
        self.assertEqual(self.errors(), "")

    def test_any_other_answer_hides_the_window_to_a_tray_until_alt_a_brings_it_back(self):
        # A tray that starts after the client shows its icon all the same.
        watcher = self.start_watcher()
        self.assertIsNotNone(watcher.wait_for_registration(), "the client registered no tray icon")
        self.log_in()
        for answer in ("minimise", "no choice"):
            with self.subTest(answer=answer):
                self.answer_close_request(answer)
                wait_for(lambda: self.x.wm_state(self.window) == "withdrawn",
                         message=lambda: f"the window hidden ({self.x.wm_state(self.window)})")
                self.assertTrue(self.client.running())
                self.press("alt+a", self.viewable, "the window shown")
        self.assertEqual(self.errors(), "")

    def test_without_a_tray_any_other_answer_minimises_the_window_to_the_task_bar(self):
        for answer in ("minimise", "no choice"):
            with self.subTest(answer=answer):
                self.answer_close_request(answer)
                wait_for(lambda: self.x.wm_state(self.window) == "iconic",
                         message=lambda: f"the window iconic ({self.x.wm_state(self.window)})")
                self.assertFalse(self.viewable())
                # The window manager brings it back, as from a task bar.
                self.xdotool("windowactivate", str(self.window.id))
                wait_for(self.viewable, message="the window shown again")
        self.assertEqual(self.errors(), "")

    def test_alt_a_hides_a_pages_alert_with_the_window_and_brings_it_back_answerable(self):
        self.log_in()
        self.site.set_next_step("alert")
        alert = wait_for(lambda: next((window for window in self.shown_windows()
                                       if window.id != self.window.id), None),
                         message="the page's alert")
        self.press("alt+a", lambda: not self.shown_windows(), "nothing of the client shown")
        self.press("alt+a", lambda: self.viewable() and self.viewable(alert),
                   "the window and its alert shown")
        self.send_keys("Return", window=alert)
        answered = self.site.wait_for_report(lambda report: report.get("event") == "alert answered")
        self.assertIs(answered["ok"], True)
        self.assertEqual(self.errors(), "")

if __name__ == "__main__":
    unittest.main()
