"""Full screen from the header bar, and moving the window by its header strip."""
import re

import harness
from harness import WorkstationTest, wait_for, xdotool

# The full-screen button sits this far from the window's right edge.
FULLSCREEN_BUTTON_FROM_RIGHT = 67
HEADER_FREE = (300, 40)   # between the window's left end and the portal tabs
PORTAL_TABS = (720, 40)   # the centre of the tab control


def position(window):
    out = xdotool("getwindowgeometry", window)
    x, y = re.search(r"Position: (-?\d+),(-?\d+)", out).groups()
    return int(x), int(y)


class WindowTest(WorkstationTest):
    def click_fullscreen_button(self):
        width, _ = self.ws.geometry()
        self.ws.click(width - FULLSCREEN_BUTTON_FROM_RIGHT, 40)

    def test_full_screen_button_toggles_and_the_portal_views_follow(self):
        self.ws.start()
        self.click_fullscreen_button()
        wait_for(lambda: self.ws.geometry() == (1920, 1080), what="the window in full screen")
        wait_for(lambda: any(r["data"]["width"] == 1920 for r in self.ws.reports("size", "/shop-admin.html")),
                 what="Store Admin laid out at the full width")
        self.click_fullscreen_button()
        wait_for(lambda: self.ws.geometry() == (1440, 900), what="the window back from full screen")
        wait_for(lambda: self.ws.reports("size", "/shop-admin.html")[-1]["data"]["width"] == 1440,
                 what="Store Admin laid out at the window's width again")

    def test_dragging_the_free_header_moves_the_window_and_the_tabs_do_not(self):
        self.ws.start()
        self.ws.activate()
        start = position(self.ws.window)

        def drag(point):
            xdotool("mousemove", "--window", self.ws.window, *point)
            xdotool("mousedown", "1")
            xdotool("mousemove_relative", "--sync", "60", "10")
            xdotool("mousemove_relative", "--sync", "60", "10")
            xdotool("mouseup", "1")

        drag(PORTAL_TABS)
        drag(HEADER_FREE)
        # Only the second drag may have moved the window, by exactly its own distance.
        def offset():
            x, y = position(self.ws.window)
            return x - start[0], y - start[1]

        wait_for(lambda: offset() != (0, 0), what="the window to move")
        self.assertEqual(offset(), (120, 20))

if __name__ == "__main__":
    harness.main()
