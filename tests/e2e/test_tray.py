"""The real client's tray icon on the private bus, as a tray host sees it
(through a stand-in StatusNotifierWatcher), and what its menu entries do."""

import os
import time
import unittest

from harness import SCREEN_SIZE, ClientTestCase, TrayItem, wait_for
from standin_site import LOGIN_PATH

LABELS = ["游戏官网", "客服中心", "全屏模式", "静音模式", "刷新", "使用帮助", "退出"]
MUTE = "静音模式"
HELP = "使用帮助"


class TrayTest(ClientTestCase):

    start_client = False

    # --- helpers ---

    def start_client_with_tray(self, **extra_env):
        """A watcher, then the client; answers (watcher, the client's item)."""
        watcher = self.start_watcher()
        self.client = self.launch_client(**extra_env)
        registered = watcher.wait_for_registration()
        self.assertIsNotNone(registered, "the client registered no tray icon")
        return watcher, TrayItem(self.bus, registered[1])

    def toggle_state(self, item, label):
        entry = item.menu_entry(label)
        return None if entry is None else entry.get("toggle-state")

    def help_dialogs(self):
        return self.x.find_windows(title=HELP, pid=self.client.pid, viewable=True)

    # --- tests ---

    def test_the_item_registers_with_its_tooltip_and_a_32_pixel_icon(self):
        _, item = self.start_client_with_tray()
        tooltip = item.property("ToolTip")
        self.assertEqual(tooltip[2], "Velstrand")
        pixmaps = item.property("IconPixmap")
        self.assertEqual(len(pixmaps), 1)
        width, height, pixels = pixmaps[0]
        self.assertEqual((width, height, len(pixels)), (32, 32, 4096))
        self.assertFalse(item.property("ItemIsMenu"))
        self.assertEqual(item.property("Status"), "Active")

    def test_the_menu_lists_seven_entries_in_display_order_with_the_mute_mark_off(self):
        _, item = self.start_client_with_tray()
        children = item.menu_layout()
        self.assertEqual([properties.get("label") for _, properties, _ in children], LABELS)
        toggles = {properties["label"]: (properties.get("toggle-type"),
                                         properties.get("toggle-state"))
                   for _, properties, _ in children}
        self.assertEqual(toggles[MUTE], ("checkmark", 0))
        self.assertTrue(all(toggles[label] == (None, None) for label in LABELS
                            if label != MUTE), toggles)

    def test_mute_flips_its_mark_on_every_choice(self):
        _, item = self.start_client_with_tray()
        item.choose(MUTE)
        wait_for(lambda: self.toggle_state(item, MUTE) == 1, message="the mute mark on")
        item.choose(MUTE)
        wait_for(lambda: self.toggle_state(item, MUTE) == 0, message="the mute mark off")

    def test_refresh_reloads_the_page(self):
        _, item = self.start_client_with_tray()
        wait_for(lambda: self.site.count(LOGIN_PATH) >= 1, timeout=30,
                 message="the login page to be requested")
        # A reload before the page has come in would reload nothing.
        self.site.wait_for_report(lambda report: report.get("page") == "login")
        before = self.site.count(LOGIN_PATH)
        item.choose("刷新")
        wait_for(lambda: self.site.count(LOGIN_PATH) > before, timeout=30,
                 message="the login page to be requested again")

    def test_official_site_and_service_open_their_addresses_with_xdg_open(self):
        _, item = self.start_client_with_tray()
        item.choose("游戏官网")
        item.choose("客服中心")
        wait_for(lambda: len(self.client.opened()) == 2, message=lambda: (
            f"two addresses opened (opened: {self.client.opened()})"))
        self.assertEqual(self.client.opened(), [[f"https://{self.game_host}/vost/"],
                                                [f"https://{self.game_host}/service/"]])

    def test_without_an_opener_each_address_costs_one_error_line_and_the_game_goes_on(self):
        # A PATH on which there is no xdg-open, as on a machine without xdg-utils.
        _, item = self.start_client_with_tray(PATH=os.path.join(self.workdir, "no-programs"))
        item.choose("游戏官网")
        item.choose("客服中心")
        addresses = [f"https://{self.game_host}/vost/", f"https://{self.game_host}/service/"]

        def failures():
            lines = [line for line in self.client.stderr().splitlines()
                     if line.startswith("cannot open ")]
            return lines if len(lines) == 2 else None
        lines = wait_for(failures, message=lambda: (
            f"two lines about the addresses; standard error: {self.client.stderr()!r}"))
        for line, address in zip(lines, addresses):
            self.assertTrue(line.startswith(f"cannot open {address}: cannot start xdg-open: "),
                            line)
        # The client goes on and answers its menu.
        item.choose(MUTE)
        wait_for(lambda: self.toggle_state(item, MUTE) == 1, message="the mute mark on")
        self.assertTrue(self.client.running())

    def test_activate_shows_and_focuses_a_hidden_window(self):
        _, item = self.start_client_with_tray()
        window = self.main_window()
        self.xdotool("windowunmap", "--sync", str(window.id))
        with self.assertRaises(AssertionError):
            wait_for(lambda: self.x.is_viewable(window), timeout=1,
                     message="the window to stay hidden")
        item.call("Activate", "(ii)", (10, 10))
        self.assertEqual(self.main_window().id, window.id)
        wait_for(lambda: self.x.active_window() == window.id,
                 message=lambda: f"the window to be active (active: {self.x.active_window()})")

    def test_quit_ends_the_process_with_exit_code_0(self):
        _, item = self.start_client_with_tray()
        self.main_window()
        item.choose("退出", ends_client=True)
        self.assertEqual(self.client.wait_exit(15), 0)

    def test_the_context_menu_opens_where_the_host_asks_and_its_choices_act(self):
        _, item = self.start_client_with_tray()
        self.main_window()
        item.call("ContextMenu", "(ii)", (100, 100))
        width, height = wait_for(lambda: self.x.popup_at(100, 100, pid=self.client.pid),
                                 message="a menu at 100,100")
        # 退出 is the last of seven entries.
        self.click(100 + width // 2, 100 + height - height // 14)
        self.assertEqual(self.client.wait_exit(15), 0)

    def test_help_opens_its_dialog_while_the_window_keeps_working(self):
        _, item = self.start_client_with_tray()
        item.choose(HELP)
        wait_for(self.help_dialogs, message="a help dialog")
        # The event loop still answers while the dialog is open.
        item.choose("游戏官网")
        wait_for(lambda: len(self.client.opened()) == 1, message="the official site opened")
        item.choose(HELP)
        wait_for(lambda: len(self.help_dialogs()) == 2, message="a second help dialog")

    def test_eight_help_choices_show_eight_dialogs_and_refresh_still_reloads(self):
        _, item = self.start_client_with_tray()
        self.site.wait_for_report(lambda report: report.get("page") == "login")
        for _ in range(8):
            item.choose(HELP)
        wait_for(lambda: len(self.help_dialogs()) == 8, message=lambda: (
            f"eight help dialogs (shown: {len(self.help_dialogs())})"))
        before = self.site.count(LOGIN_PATH)
        item.choose("刷新")
        wait_for(lambda: self.site.count(LOGIN_PATH) > before, timeout=30,
                 message="the login page to be requested again")

    def test_the_item_registers_again_with_a_watcher_that_starts_later(self):
        first, item = self.start_client_with_tray()
        first.stop()
        watcher = self.start_watcher()
        registered = watcher.wait_for_registration()
        self.assertIsNotNone(registered, "no registration with the new watcher")
        self.assertEqual(registered[1], item.service)

    def test_the_item_registers_with_a_watcher_that_starts_after_the_client(self):
        self.client = self.launch_client()
        time.sleep(3)
        watcher = self.start_watcher()
        registered = watcher.wait_for_registration(timeout=2)
        self.assertIsNotNone(registered, "no registration within 2 s of the watcher's start")
        item = TrayItem(self.bus, registered[1])
        self.assertEqual([properties.get("label") for _, properties, _ in item.menu_layout()],
                         LABELS)
        item.choose("游戏官网")
        wait_for(lambda: self.client.opened() == [[f"https://{self.game_host}/vost/"]],
                 message=lambda: f"the official site opened (opened: {self.client.opened()})")

    def test_without_a_watcher_the_client_still_starts_and_shows_its_window(self):
        self.client = self.launch_client()
        self.main_window()
        time.sleep(1)
        self.assertTrue(self.client.running())

    def test_the_window_is_centred_on_the_screen_for_its_outer_size(self):
        self.client = self.launch_client()
        window = self.main_window()
        x, y, width, height = wait_for(lambda: self.x.outer_geometry(window),
                                       message="the window's frame extents")
        self.assertEqual((x, y), (int(SCREEN_SIZE[0] / 2) - int(width / 2),
                                  int(SCREEN_SIZE[1] / 2) - int(height / 2)),
                         f"outer size {width}x{height}")


if __name__ == "__main__":
    unittest.main()
