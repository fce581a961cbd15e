"""Menu shortcuts from the portal pages, printing and the File menu."""
import harness
from harness import WorkstationTest, wait_for, xdotool


class MenuTest(WorkstationTest):
    def setUp(self):
        super().setUp()
        self.ws.start()
        # The keyboard goes to the Store Admin page, not to the header bar.
        self.ws.click(700, 700)

    def test_portal_shortcuts_act_while_a_portal_page_has_the_keyboard(self):
        for keys, page in (("ctrl+2", "/index.html"), ("ctrl+3", "/pay/"), ("ctrl+1", "/shop-admin.html")):
            self.ws.key(keys)
            self.wait_visible(page)

    def test_reload_reloads_the_portal_shown_and_only_it(self):
        self.ws.key("ctrl+2")
        self.wait_visible("/index.html")
        self.ws.key("ctrl+r")
        wait_for(lambda: len(self.ws.reports("loaded", "/index.html")) == 2, what="the Delivery Hub reloaded")
        self.assertEqual(len(self.requests_of("/index.html")), 2)
        self.assertEqual(len(self.requests_of("/shop-admin.html")), 1)
        self.assertEqual(len(self.requests_of("/pay/")), 1)

    def test_print_opens_the_print_dialog(self):
        self.ws.key("ctrl+p")
        dialog = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "^Print$", check=False),
                          what="the print dialog")
        xdotool("windowactivate", "--sync", dialog.splitlines()[0])
        xdotool("key", "Escape")
        wait_for(lambda: not xdotool("search", "--onlyvisible", "--name", "^Print$", check=False),
                 what="the print dialog to close")
        self.assertIsNone(self.ws.app.poll())


if __name__ == "__main__":
    harness.main()
