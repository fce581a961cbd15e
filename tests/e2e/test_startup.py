"""Start-up, the portal workspace, quitting and persistent logins."""
import subprocess

import harness
from harness import ORIGIN, WorkstationTest, Workstation, wait_for, xdotool


class StartupTest(WorkstationTest):
    def test_window_opens_with_three_portals_and_only_store_admin_visible(self):
        self.ws.start()
        self.assertEqual(self.ws.geometry(), (1440, 900))
        paths = [r["request"] for r in self.ws.requests()]
        for home in ("/shop-admin.html", "/index.html", "/pay/"):
            self.assertIn(home, paths)
        loaded = {r["page"]: r["data"] for r in self.ws.reports("loaded")}
        self.assertEqual(loaded["/shop-admin.html"]["visibility"], "visible")
        self.assertEqual(loaded["/index.html"]["visibility"], "hidden")
        self.assertEqual(loaded["/pay/"]["visibility"], "hidden")
        # The integration script ran in every portal page.
        for data in loaded.values():
            self.assertEqual(data["flags"], {"mac": True, "app": True})

    def test_resizing_the_window_lays_out_every_portal_view_hidden_ones_too(self):
        self.ws.start()
        xdotool("windowsize", "--sync", self.ws.window, 1200, 800)
        wait_for(lambda: any(r["data"]["width"] == 1200 for r in self.ws.reports("size", "/shop-admin.html")),
                 what="Store Admin at the new width")
        self.ws.click(700, 500)
        self.ws.key("ctrl+3")
        self.wait_visible("/pay/")
        admin = self.ws.reports("size", "/shop-admin.html")[-1]["data"]
        wait_for(lambda: any(r["data"] == admin for r in self.ws.reports("size", "/pay/")),
                 what="Quick Pay at the size of the other portals")

    def test_close_request_from_the_window_manager_ends_with_status_0(self):
        self.ws.start()
        self.ws.key("alt+F4")
        self.assertEqual(self.ws.wait_exit(), 0)
        self.assertNotIn("error while running", self.ws.app.stderr.read())

    def test_a_second_launch_brings_the_running_window_forward_and_ends(self):
        self.ws.start()
        second = subprocess.run([harness.TAVRO], env=self.ws.env(), capture_output=True, text=True,
                                timeout=harness.TIMEOUT)
        self.assertEqual(second.returncode, 0, second.stderr)
        windows = xdotool("search", "--onlyvisible", "--name", f"^{harness.TITLE}$").splitlines()
        self.assertEqual(windows, [self.ws.window])
        self.assertIsNone(self.ws.app.poll())

    def test_portal_down_at_start_keeps_running_and_a_reload_recovers(self):
        self.ws.start(wait_loaded=False)
        wait_for(lambda: self.ws.geometry() == (1440, 900), what="the window")
        self.ws.start_portal()
        self.ws.click(700, 700)
        self.ws.key("ctrl+r")
        wait_for(lambda: self.ws.reports("loaded", "/shop-admin.html"), what="Store Admin after the reload")
        self.assertIsNone(self.ws.app.poll())

    def test_login_survives_a_restart(self):
        self.ws.start()
        # A click on the blank part of the Store Admin page gives it the keyboard.
        self.ws.click(700, 700)
        self.ws.key("alt+l")
        wait_for(lambda: self.ws.reports("loaded", "/login.html"), what="the log-in page")
        self.ws.key("Return")
        wait_for(lambda: any(r["request"] == "/shop-admin.html" and r["session"] == "merchant"
                             for r in self.ws.requests()), what="a signed-in Store Admin page")
        self.ws.key("alt+F4")
        self.assertEqual(self.ws.wait_exit(), 0)

        again = Workstation(home=self.ws.home)
        again.portal = self.ws.portal
        again.log_path = self.ws.log_path
        self.addCleanup(again.stop_app)
        start = len(again.requests())
        again.start()
        first_admin = next(r for r in again.requests()[start:] if r["request"] == "/shop-admin.html")
        self.assertEqual(first_admin["session"], "merchant")


if __name__ == "__main__":
    harness.main()
