"""The program under Xvfb and openbox against the stand-in game site: the
login window, the game page, the hot keys and the close confirmation, as a
user and the window manager see them."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import X, display as xdisplay

from desktop import Desktop, missing_programs, wait_for
from stand_in_site import StandInSite

BINARY = os.environ.get("VELSTRAND_BINARY", "")
CERT = os.environ.get("STAND_IN_CERT", "")
KEY = os.environ.get("STAND_IN_KEY", "")
PORT = int(os.environ.get("STAND_IN_PORT", "48443"))

GAME_TITLE = ("双线12服 - Velstrand - Corvane游戏   |   小提示：1.F11键进入全屏/Esc键取消全屏. "
              "2.Alt + A 为老板键. 3.按Ctrl+R键刷新游戏.")
MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
FULL_SCREEN = "_NET_WM_STATE_FULLSCREEN"


class GameWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        cls.desktop.start()
        cls.site = StandInSite(PORT, CERT, KEY)
        cls.site.start()

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()
        cls.desktop.stop()

    def setUp(self):
        self.site.next_step = "wait"
        while not self.site.reports.empty():
            self.site.reports.get()
        self.profile = tempfile.TemporaryDirectory(prefix="velstrand-profile-",
                                                   ignore_cleanup_errors=True)
        env = dict(self.desktop.env)
        env["XDG_DATA_HOME"] = os.path.join(self.profile.name, "data")
        env["XDG_CACHE_HOME"] = os.path.join(self.profile.name, "cache")
        self.stderr = tempfile.TemporaryFile(mode="w+")
        # In a session of its own, so that the web engine's helper processes
        # end with it.
        self.program = subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr, start_new_session=True)
        self.assertEqual(self.site.report("login")["prevented"], "true",
                         "the login page kept its context menu")
        self.window = wait_for(lambda: self.desktop.window_of(self.program.pid, "Velstrand"))
        self.assertIsNotNone(self.window, "no window titled Velstrand")

    def tearDown(self):
        if self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()
        try:
            os.killpg(self.program.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.stderr.close()
        self.profile.cleanup()

    # --- helpers ----------------------------------------------------------
    def errors(self):
        self.stderr.seek(0)
        return self.stderr.read()

    def states(self):
        return self.desktop.states(self.window)

    def log_in(self):
        """Follows the stand-in login to the game page and waits until both of
        its load reports have been handled."""
        self.site.next_step = "login"
        report = self.site.report("game")
        self.assertTrue(wait_for(lambda: MAXIMISED <= self.states()), self.states())
        # The second report (navigation finished) sleeps its second too.
        time.sleep(1.5)
        return report

    def press(self, key, expect):
        self.desktop.key(key)
        return wait_for(expect, timeout=10)

    def open_close_confirmation(self):
        self.desktop.request_close(self.window)
        dialog = wait_for(lambda: self.desktop.window_of(self.program.pid, "请确认"))
        self.assertIsNotNone(dialog, "no dialog titled 请确认")
        wait_for(lambda: self.desktop.is_viewable(dialog))
        time.sleep(0.5)
        return dialog

    def answer_close_request(self, answer, dialog=None):
        dialog = dialog or self.open_close_confirmation()
        width, height = self.desktop.size(dialog)
        # The two buttons share the dialog's bottom row: the cancel button
        # ("最小化到系统托盘") on the left, OK ("关闭游戏") on the right.
        if answer == "close":
            self.desktop.click(dialog, width * 3 // 4, height - 12)
        elif answer == "minimise":
            self.desktop.click(dialog, width // 4, height - 12)
        else:
            # Esc belongs to the hot keys by now; the window manager closes
            # the dialog without a choice.
            self.desktop.request_close(dialog)

    # --- the tests ----------------------------------------------------------
    def test_the_login_page_keeps_a_fixed_600_by_430_window_without_context_menu(self):
        self.assertEqual(self.desktop.size(self.window), (600, 430))
        hints = self.desktop.size_hints(self.window)
        self.assertEqual((hints.min_width, hints.min_height, hints.max_width, hints.max_height),
                         (600, 430, 600, 430))
        actions = self.desktop.allowed_actions(self.window)
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE_HORZ", actions)
        self.assertNotIn("_NET_WM_ACTION_RESIZE", actions)
        self.assertFalse(MAXIMISED & self.states())
        self.assertEqual(self.errors(), "")

    def test_the_game_page_is_maximised_resizable_titled_and_keeps_its_context_menu(self):
        report = self.log_in()
        self.assertEqual(report["prevented"], "false")
        self.assertTrue(MAXIMISED <= self.states())
        actions = self.desktop.allowed_actions(self.window)
        self.assertIn("_NET_WM_ACTION_RESIZE", actions)
        self.assertIn("_NET_WM_ACTION_MAXIMIZE_HORZ", actions)
        self.assertEqual(self.desktop.title(self.window), GAME_TITLE)
        width, height = self.desktop.size(self.window)
        self.assertGreater(width, 600)
        self.assertGreater(height, 430)
        self.assertEqual(self.errors(), "")

    def test_f11_switches_full_screen_esc_leaves_it_and_alt_a_hides_and_shows(self):
        self.log_in()
        self.assertTrue(self.press("F11", lambda: FULL_SCREEN in self.states()), self.states())
        self.assertTrue(self.press("F11", lambda: FULL_SCREEN not in self.states()))
        self.assertTrue(self.press("F11", lambda: FULL_SCREEN in self.states()))
        self.assertTrue(self.press("Escape", lambda: FULL_SCREEN not in self.states()))
        # Esc outside full screen changes nothing.
        self.desktop.key("Escape")
        time.sleep(0.5)
        self.assertNotIn(FULL_SCREEN, self.states())

        # Holding F11 gives one toggle however long it is held.
        self.desktop.run("xdotool", "keydown", "F11")
        time.sleep(1.5)
        self.desktop.run("xdotool", "keyup", "F11")
        self.assertTrue(wait_for(lambda: FULL_SCREEN in self.states(), timeout=5))
        time.sleep(0.5)
        self.assertIn(FULL_SCREEN, self.states())
        self.assertTrue(self.press("Escape", lambda: FULL_SCREEN not in self.states()))

        self.assertTrue(self.press("alt+a", lambda: not self.desktop.is_viewable(self.window)))
        self.assertTrue(self.press("alt+a", lambda: self.desktop.is_viewable(self.window)))
        # Shift+Alt+A is no hot key of the program.
        self.desktop.key("shift+alt+a")
        time.sleep(0.5)
        self.assertTrue(self.desktop.is_viewable(self.window))
        self.assertEqual(self.errors(), "")

    def test_a_key_held_by_another_client_gives_one_error_line_and_no_hot_keys(self):
        other = xdisplay.Display(self.desktop.display_name)
        try:
            root = other.screen().root
            f11 = other.keysym_to_keycode(0xFFC8)  # XK_F11
            root.grab_key(f11, X.AnyModifier, False, X.GrabModeAsync, X.GrabModeAsync)
            other.sync()
            self.log_in()
            self.site.next_step = "wait"
            # A reload gives two more game-page reports; no second attempt.
            self.site.next_step = "reload"
            self.site.report("game")
            time.sleep(2.5)
            lines = self.errors().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn("F11", lines[0])

            self.desktop.key("alt+a")
            self.desktop.key("Escape")
            time.sleep(1)
            self.assertTrue(self.desktop.is_viewable(self.window))
            # Esc, grabbed before F11 failed, went back to the desktop.
            escape = other.keysym_to_keycode(0xFF1B)  # XK_Escape
            failures = []
            root.grab_key(escape, 0, False, X.GrabModeAsync, X.GrabModeAsync,
                          onerror=lambda error, request: failures.append(error))
            other.sync()
            self.assertEqual(failures, [])
        finally:
            other.close()

    def test_closing_the_game_in_the_confirmation_ends_the_program_with_0(self):
        self.answer_close_request("close")
        self.assertEqual(self.program.wait(timeout=15), 0)

    def test_hot_keys_wait_while_the_confirmation_is_open(self):
        self.log_in()
        dialog = self.open_close_confirmation()
        self.desktop.key("alt+a")
        time.sleep(1)
        self.assertTrue(self.desktop.is_viewable(self.window))
        self.assertTrue(self.desktop.is_viewable(dialog))
        self.answer_close_request("close", dialog)
        self.assertEqual(self.program.wait(timeout=15), 0)

    def test_any_other_answer_hides_the_window_until_alt_a_brings_it_back(self):
        self.log_in()
        for answer in ("minimise", "no choice"):
            with self.subTest(answer=answer):
                self.answer_close_request(answer)
                self.assertTrue(wait_for(lambda: not self.desktop.is_viewable(self.window)))
                self.assertIsNone(self.program.poll())
                self.assertTrue(self.press("alt+a",
                                           lambda: self.desktop.is_viewable(self.window)))
        self.assertEqual(self.errors(), "")


if __name__ == "__main__":
    missing = missing_programs()
    if missing:
        print("skipped: missing " + ", ".join(missing))
        sys.exit(77)
    if not (BINARY and CERT and KEY):
        print("skipped: VELSTRAND_BINARY, STAND_IN_CERT and STAND_IN_KEY are not set")
        sys.exit(77)
    unittest.main(verbosity=2)
