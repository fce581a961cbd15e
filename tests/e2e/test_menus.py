"""Menu shortcuts from the portal pages, printing, the File menu and the tray menu."""
import re
import subprocess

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
        # The dialog asks every print backend for its printers before it shows.
        dialog = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "^Print$", check=False),
                          timeout=90, what="the print dialog")
        xdotool("windowactivate", "--sync", dialog.splitlines()[0])
        xdotool("key", "Escape")
        wait_for(lambda: not xdotool("search", "--onlyvisible", "--name", "^Print$", check=False),
                 what="the print dialog to close")
        self.assertIsNone(self.ws.app.poll())

    def test_switch_store_item_signs_every_portal_out_without_a_question(self):
        # F10 opens the menu bar; File is the second menu, its item the second one.
        self.ws.activate()
        xdotool("key", "--clearmodifiers", "--delay", "150", "F10", "Right", "Down", "Down", "Return")
        logins = wait_for(lambda: self.ws.reports("loaded", "/login.html")
                          if len(self.ws.reports("loaded", "/login.html")) >= 3 else None,
                          what="every portal on the log-in page")
        self.assertEqual([r["data"]["storage"] for r in logins], [[], [], []])
        self.assertEqual(sorted(r["data"]["visibility"] for r in logins), ["hidden", "hidden", "visible"])

    def tray_menu(self):
        """The tray menu as the indicator exports it on the session bus: label -> item id."""
        out = subprocess.run(["gdbus", "call", "--session", "--dest", "com.tavro.ecosystem", "--object-path",
                              TRAY_MENU, "--method", "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]"],
                             capture_output=True, text=True, timeout=harness.TIMEOUT).stdout
        return {label: int(item) for item, label in re.findall(r"\((\d+), \{[^}]*'label': <'([^']*)'>", out)}

    def click_tray_item(self, label):
        items = wait_for(lambda: self.tray_menu() or None, what="the exported tray menu")
        item = next(i for text, i in items.items() if label in text)
        subprocess.run(["gdbus", "call", "--session", "--dest", "com.tavro.ecosystem", "--object-path", TRAY_MENU,
                        "--method", "com.canonical.dbusmenu.Event", "--", str(item), "clicked", "<0>", "0"],
                       capture_output=True, timeout=harness.TIMEOUT, check=True)

    def test_tray_menu_switches_portals_and_quits_with_status_0(self):
        self.click_tray_item("Order & Delivery Desk")
        self.wait_visible("/index.html")
        self.click_tray_item("Quit Tavro")
        self.assertEqual(self.ws.wait_exit(), 0)


TRAY_MENU = "/org/ayatana/NotificationItem/com_tavro_ecosystem/Menu"

if __name__ == "__main__":
    harness.main()
