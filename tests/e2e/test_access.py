"""A portal page that invokes the application's commands is refused every one."""
import harness
from harness import WorkstationTest, wait_for

COMMANDS = [
    "switch_portal", "reload_portal", "open_external", "open_url", "read_clipboard", "insert_order",
    "broadcast_ecosystem_auth", "broadcast_ecosystem_logout", "logout_or_switch_store",
    "open_admin_product_edit", "toggle_fullscreen", "is_fullscreen", "start_drag", "print_portal",
    "get_app_version", "webview.print",
]
ENTRY_POINTS = ["__TAVRO_BRIDGE__.invoke", "TavroShell.invoke", "TavroShell.core.invoke"]


class AccessTest(WorkstationTest):
    def test_store_admin_is_refused_every_command_through_every_entry_point_and_nothing_happens(self):
        self.ws.start()
        self.ws.click(700, 700)
        self.ws.key("alt+c")  # the page's probe invokes every command through every entry point
        report = wait_for(lambda: self.ws.reports("acl", "/shop-admin.html"), what="the probe's report")
        outcomes = {(o["via"], o["command"]): o for o in report[0]["data"]}
        self.assertEqual(sorted(outcomes), sorted((via, c) for via in ENTRY_POINTS for c in COMMANDS))
        for (via, command), outcome in outcomes.items():
            with self.subTest(via=via, command=command):
                self.assertEqual(outcome, {"via": via, "command": command,
                                           "rejected": f"Command {command} not allowed by ACL"})

        # An outside link goes to the browser after the probe; had a refused
        # open_url or open_external run, its URL would be there as well.
        self.ws.key("alt+o")
        self.assertEqual(self.wait_opened(1), ["https://outside.example/help"])
        self.assertEqual(self.visible_page(), "/shop-admin.html")
        self.assertEqual(len(self.requests_of("/shop-admin.html")), 1)
        self.assertEqual(self.requests_of("/login.html"), [])
        for kind in ("order", "sync", "logout"):
            self.assertEqual(self.ws.reports(kind), [], kind)
        self.assertEqual({r["data"] for r in self.ws.reports("hash")}, {""})


if __name__ == "__main__":
    harness.main()
