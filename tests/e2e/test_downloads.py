"""Downloads land in the XDG download directory and never overwrite a file."""
import os
import urllib.request

import harness
from harness import ORIGIN, WorkstationTest, wait_for


class DownloadTest(WorkstationTest):
    def test_each_download_gets_a_free_name_and_the_page_stays_where_it_was(self):
        os.makedirs(self.ws.download_dir)
        original = os.path.join(self.ws.download_dir, "report.csv")
        with open(original, "wb") as f:
            f.write(b"the merchant's own report\n")
        # A dangling link holds its name as much as a file does.
        os.symlink("gone.csv", os.path.join(self.ws.download_dir, "report (2).csv"))
        self.ws.start_portal()
        direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        with direct.open(ORIGIN + "/download/report.csv", timeout=harness.TIMEOUT) as response:
            served = response.read()
        self.ws.start()
        self.ws.click(700, 700)

        def contents():
            out = {}
            for name in os.listdir(self.ws.download_dir):
                path = os.path.join(self.ws.download_dir, name)
                if os.path.islink(path):
                    out[name] = os.readlink(path)
                    continue
                with open(path, "rb") as f:
                    out[name] = f.read()
            return out

        expected = {"report.csv": b"the merchant's own report\n", "report (2).csv": "gone.csv"}
        for name in ("report (1).csv", "report (3).csv"):
            self.ws.key("alt+g")  # the sales report link, served as an attachment
            expected[name] = served
            wait_for(lambda: contents() == expected, what=f"{name} saved next to the others")

        self.assertEqual(self.visible_page(), "/shop-admin.html")
        self.assertEqual(len(self.requests_of("/shop-admin.html")), 1)
        self.assertEqual(len(self.ws.reports("loaded", "/shop-admin.html")), 1)
        self.assertEqual(self.ws.opened(), [])


if __name__ == "__main__":
    harness.main()
