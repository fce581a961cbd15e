"""The header bar end to end: the clipboard sniffer, order insertion and the remembered tab."""
import time

import harness
from harness import ORIGIN, Workstation, WorkstationTest, set_clipboard, wait_for

# A point of the header bar outside its controls, below any menu bar.
HEADER_FREE = (300, 40)
OPEN_IN_BROWSER = (1410, 40)
POLL_SECONDS = 3.0


class ControllerTest(WorkstationTest):
    def test_copied_order_is_offered_and_ctrl_enter_pastes_it_into_the_delivery_hub(self):
        self.ws.start()
        order = 'Rahim "VIP" \\ Road 5\nফোন: 01712345678\nঢাকা'
        copied_at = time.monotonic()
        set_clipboard(order)

        def inserted():
            # Before the sniffer has seen the order, Ctrl+Enter does nothing.
            self.ws.click(*HEADER_FREE)
            self.ws.key("ctrl+Return")
            return len(self.ws.reports("order", "/index.html")) >= 2

        wait_for(inserted, timeout=POLL_SECONDS + 10, interval=0.2, what="the order in the Delivery Hub")
        self.assertLess(time.monotonic() - copied_at, POLL_SECONDS + 5)
        orders = self.ws.reports("order", "/index.html")
        self.assertEqual([o["data"] for o in orders[:2]], [
            {"type": "TAVRO_AUTO_PASTE_ORDER", "text": order},
            {"type": "MYRTALUNE_AUTO_PASTE_ORDER", "text": order},
        ])
        self.wait_visible("/index.html")

    def test_the_tab_chosen_before_quitting_is_shown_after_the_next_launch(self):
        self.ws.start()
        self.ws.click(700, 700)
        self.ws.key("ctrl+3")
        self.wait_visible("/pay/")
        self.ws.key("alt+F4")
        self.assertEqual(self.ws.wait_exit(), 0)

        again = Workstation(home=self.ws.home)
        again.portal, again.log_path = self.ws.portal, self.ws.log_path
        self.addCleanup(again.stop_app)
        start = len(again.log())
        again.start()

        def pay_shown():
            state = {}
            for entry in again.log()[start:]:
                report = entry.get("report")
                if report and report["kind"] == "loaded":
                    state[report["page"]] = report["data"]["visibility"]
                elif report and report["kind"] == "visibility":
                    state[report["page"]] = report["data"]
            return state.get("/pay/") == "visible" and state.get("/shop-admin.html") == "hidden"

        wait_for(pay_shown, what="Quick Pay shown after the restart")

    def test_open_in_browser_hands_the_active_portal_home_to_the_opener(self):
        self.ws.start()
        self.ws.click(*OPEN_IN_BROWSER)
        self.assertEqual(self.wait_opened(1), [ORIGIN + "/shop-admin.html"])


if __name__ == "__main__":
    harness.main()
