"""Links between portals, outside links and the ways pages open windows."""
import harness
from harness import WorkstationTest, wait_for


class NavigationTest(WorkstationTest):
    def setUp(self):
        super().setUp()
        self.ws.start()
        # A click on the blank part of the Store Admin page gives it the keyboard.
        self.ws.click(700, 700)

    def test_links_between_portals_bring_the_portal_forward_without_loading_the_page_elsewhere(self):
        self.ws.key("alt+t")  # an action URL asking for Quick Pay
        self.wait_visible("/pay/")
        self.ws.key("alt+d")  # Quick Pay links to the Delivery Hub
        self.wait_visible("/index.html")
        self.ws.key("alt+a")  # the Delivery Hub links to Store Admin
        self.wait_visible("/shop-admin.html")
        for home in ("/shop-admin.html", "/index.html", "/pay/"):
            self.assertEqual(len(self.requests_of(home)), 1, home)

    def test_product_editor_link_from_another_portal_opens_the_editor_in_store_admin(self):
        self.ws.key("alt+t")
        self.wait_visible("/pay/")
        self.ws.key("alt+d")
        self.wait_visible("/index.html")
        self.ws.key("alt+e")
        self.wait_visible("/shop-admin.html")
        wait_for(lambda: any(r["data"] == "product-edit/5" for r in self.ws.reports("hash", "/shop-admin.html")),
                 what="the product editor in Store Admin")

    def test_outside_links_and_window_requests_go_to_the_browser_and_file_links_nowhere(self):
        self.ws.key("alt+o")
        self.wait_opened(1)
        self.ws.key("alt+n")  # window.open with blanks around an https URL
        self.wait_opened(2)
        self.ws.key("alt+s")  # window.open("//host/...")
        self.wait_opened(3)
        self.ws.key("alt+w")  # window.open("about:blank").location = ...
        self.wait_opened(4)
        self.ws.key("alt+b")  # a target=_blank link
        self.wait_opened(5)
        self.ws.key("alt+t")
        self.wait_visible("/pay/")
        self.ws.key("alt+d")
        self.wait_visible("/index.html")
        self.ws.key("alt+f")  # a file URL: cancelled, opens nothing
        self.ws.key("alt+o")  # the outside link that follows is the next one handed over
        opened = self.wait_opened(6)
        self.assertEqual(opened, [
            "https://outside.example/help",
            "https://outside.example/new-tab",
            "https://outside.example/schemeless",
            "https://outside.example/later",
            "https://outside.example/blank-target",
            "https://outside.example/courier?id=7&q=a+b",
        ])
        # The pages stayed where they were.
        self.assertEqual(self.visible_page(), "/index.html")
        self.assertEqual(len(self.requests_of("/shop-admin.html")), 1)
        self.assertEqual(len(self.requests_of("/index.html")), 1)

    def test_window_open_of_a_product_editor_path_opens_it_in_store_admin(self):
        self.ws.key("alt+r")
        wait_for(lambda: any(r["data"] == "product-edit/7" for r in self.ws.reports("hash", "/shop-admin.html")),
                 what="the product editor for product 7")


if __name__ == "__main__":
    harness.main()
