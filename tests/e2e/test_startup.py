"""Start-up, the portal workspace, quitting and persistent logins."""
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

    def test_close_request_from_the_window_manager_ends_with_status_0(self):
        self.ws.start()
        self.ws.key("alt+F4")
        self.assertEqual(self.ws.wait_exit(), 0)
        self.assertNotIn("error while running", self.ws.app.stderr.read())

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
