"""The real client starts on a desktop and opens the game's login page."""

import os
import re
import tempfile
import unittest

from harness import ClientTestCase


class StartupTest(ClientTestCase):

    def test_the_window_is_titled_velstrand_with_a_fixed_inner_size_of_600_by_430(self):
        window = self.main_window()
        _, _, width, height = self.x.geometry(window)
        self.assertEqual((width, height), (600, 430))
        hints = self.x.normal_hints(window)
        self.assertEqual(hints.get("min_size"), (600, 430), hints)
        self.assertEqual(hints.get("max_size"), (600, 430), hints)
        actions = self.x.allowed_actions(window)
        self.assertNotIn("_NET_WM_ACTION_RESIZE", actions)
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE_HORZ", actions)
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE_VERT", actions)
        self.assertNotIn("_NET_WM_STATE_MAXIMIZED_VERT", self.x.net_wm_state(window))

    def test_the_window_carries_the_32_pixel_default_icon(self):
        window = self.main_window()
        self.assertIn((32, 32), self.x.icon_sizes(window))

    def test_the_window_loads_the_login_page_of_the_game_site(self):
        self.site.wait_for_request("/vost/client/login.php", timeout=30)
        report = self.site.wait_for_report(lambda r: r.get("page") == "login", timeout=30)
        self.assertEqual(report["href"], self.site.origin + "/vost/client/login.php")
        self.assertEqual((report["width"], report["height"]), (600, 430))

    def test_the_login_page_is_drawn_in_the_window(self):
        window = self.main_window()
        self.site.wait_for_report(lambda r: r.get("page") == "login", timeout=30)
        # The page's background colour fills the window once it is painted.
        page_background = (0x1D, 0x2A, 0x3A)
        path = self.artifact("login.png")
        image = self.x.wait_for_pixel(window, (5, 5), page_background, path, timeout=30)
        # The login form is drawn on it, not just the background.
        self.assertGreater(image.colours(), 10, f"a plain window, see {path}")

    def test_the_client_keeps_running_until_it_is_stopped(self):
        self.main_window()
        self.site.wait_for_report(lambda r: r.get("page") == "login", timeout=30)
        with self.assertRaises(AssertionError):
            self.wait_for(lambda: not self.client.running(), timeout=3,
                          message="the client to end")
        self.assertIsNone(self.client.exit_code())


class UnwritableDataFolderTest(ClientTestCase):

    start_client = False

    def test_a_data_folder_that_cannot_be_made_leaves_the_client_running_and_says_so_once(self):
        in_the_way = tempfile.mkdtemp(prefix="unwritable-", dir=self.workdir) + "/file"
        with open(in_the_way, "w", encoding="utf-8") as file:
            file.write("not a folder")
        self.client = self.launch_client(XDG_DATA_HOME=os.path.join(in_the_way, "data"))
        self.main_window()
        self.site.wait_for_report(lambda r: r.get("page") == "login", timeout=30)
        self.assertTrue(self.client.running())
        lines = [line for line in self.client.stderr().splitlines() if "will not be kept" in line]
        self.assertEqual(len(lines), 1, self.client.stderr())
        # The folder is the application's own below the data folder.
        self.assertRegex(lines[0], "^" + re.escape(
            "Logins and other site data will not be kept after this run: the folder "
            f"{in_the_way}/data/") + r"[^/]+ cannot be made: Not a directory$")


if __name__ == "__main__":
    unittest.main()
