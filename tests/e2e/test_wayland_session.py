"""The real client in a Wayland session with Xwayland (weston, headless): it
takes the X display where there is one and says what it lacks where there is
none."""

import unittest

from harness import ClientTestCase, WaylandDesktop

WAYLAND_LINE = ("not on an X display: system-wide hot keys and centring the window are not "
                "available")


class WaylandSessionTest(ClientTestCase):

    desktop_class = WaylandDesktop
    start_client = False

    def test_the_client_runs_on_the_x_display_where_there_is_one(self):
        cases = [
            # (what differs from the session's environment, on the X display)
            ({}, True),
            ({"DISPLAY": None}, False),
            # A user who names a backend gets it.
            ({"GDK_BACKEND": "wayland"}, False),
        ]
        for changes, on_x in cases:
            with self.subTest(changes=changes):
                self.site.clear()
                client = self.launch_client(**changes)
                # The rest works either way: the login page loads and runs.
                self.site.wait_for_report(lambda report: report.get("page") == "login",
                                          timeout=30)
                if on_x:
                    self.x.wait_for_window(title="Velstrand", pid=client.pid, viewable=True)
                else:
                    self.assertEqual(self.x.find_windows(pid=client.pid), [])
                self.assertTrue(client.running())
                lines = client.stderr().splitlines()
                self.assertEqual(lines.count(WAYLAND_LINE), 0 if on_x else 1, lines)
                client.stop(report=False)


if __name__ == "__main__":
    unittest.main()
