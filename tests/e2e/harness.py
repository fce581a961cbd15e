"""Drives the real tavro binary as a user would, against the demo portal.

Each test gets fresh website data (XDG directories in a temporary folder), a
demo portal on the port the binary was built for, and a stand-in xdg-open on
PATH that records what it is handed. Waiting is on conditions with a deadline,
never on fixed sleeps.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

TAVRO = os.environ["TAVRO_BIN"]
PORTAL = os.environ["TAVRO_DEMO_PORTAL_BIN"]
PORT = int(os.environ["TAVRO_DEMO_PORT"])
ORIGIN = f"http://127.0.0.1:{PORT}"
TITLE = "Tavro Ecosystem Workstation"
TIMEOUT = 30.0


def wait_for(condition, timeout=TIMEOUT, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=TIMEOUT)
    if check and result.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr}")
    return result.stdout.strip()


def set_clipboard(text):
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), check=True, timeout=TIMEOUT)


class Workstation:
    """One session: demo portal, data directories and the binary."""

    def __init__(self, home=None):
        self.own_home = home is None
        self.home = home or tempfile.mkdtemp(prefix="tavro-e2e-")
        self.log_path = os.path.join(self.home, "portal.log")
        self.opened_path = os.path.join(self.home, "opened.txt")
        self.download_dir = os.path.join(self.home, "downloads")
        self.bin_dir = os.path.join(self.home, "bin")
        os.makedirs(self.bin_dir, exist_ok=True)
        opener = os.path.join(self.bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$TAVRO_OPENED\"\n")
        os.chmod(opener, 0o755)
        self.portal = None
        self.app = None
        self.window = None

    def env(self):
        env = dict(os.environ)
        env.update({
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "PATH": self.bin_dir + os.pathsep + env.get("PATH", ""),
            "TAVRO_OPENED": self.opened_path,
        })
        return env

    def write_user_dirs(self):
        """GLib takes the download directory from user-dirs.dirs, not from the environment."""
        config = os.path.join(self.home, "config")
        os.makedirs(config, exist_ok=True)
        os.makedirs(self.download_dir, exist_ok=True)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
            f.write(f'XDG_DOWNLOAD_DIR="{self.download_dir}"\n')

    def start_portal(self):
        self.portal = subprocess.Popen([PORTAL, "--port", str(PORT), "--log", self.log_path],
                                       stdout=subprocess.PIPE, text=True)
        line = self.portal.stdout.readline()
        if "listening" not in line:
            raise AssertionError(f"demo portal did not start: {line!r}")

    def start(self, wait_loaded=True):
        if self.portal is None and wait_loaded:
            self.start_portal()
        before = len(self.reports("loaded"))
        self.write_user_dirs()
        self.app = subprocess.Popen([TAVRO], env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    text=True, start_new_session=True)
        self.window = wait_for(self.find_window, what="the workstation window")
        if wait_loaded:
            wait_for(lambda: len(self.reports("loaded")) >= before + 3, what="three portal pages loaded")
        return self

    def find_window(self):
        if self.app.poll() is not None:
            raise AssertionError(f"tavro exited early with {self.app.returncode}: {self.app.stderr.read()}")
        out = xdotool("search", "--onlyvisible", "--name", f"^{re.escape(TITLE)}$", check=False)
        return out.splitlines()[0] if out else None

    def log(self):
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path) as f:
            return [json.loads(line) for line in f if line.strip()]

    def requests(self):
        return [e for e in self.log() if "request" in e]

    def reports(self, kind=None, page=None):
        """Page reports in the order the pages made them: two reports sent
        together may reach the server the other way round."""
        out = []
        for entry in self.log():
            report = entry.get("report")
            if report and (kind is None or report["kind"] == kind) and (page is None or report["page"] == page):
                out.append(report)
        return sorted(out, key=lambda r: (r.get("wall", 0), r["page"], r.get("seq", 0)))

    def opened(self):
        if not os.path.exists(self.opened_path):
            return []
        with open(self.opened_path) as f:
            return [line.rstrip("\n") for line in f]

    def geometry(self):
        out = xdotool("getwindowgeometry", self.window)
        match = re.search(r"Geometry: (\d+)x(\d+)", out)
        return int(match.group(1)), int(match.group(2))

    def activate(self):
        xdotool("windowactivate", "--sync", self.window)

    def key(self, *keys):
        self.activate()
        xdotool("key", "--clearmodifiers", *keys)

    def click(self, x, y, button=1):
        """Clicks at window-relative coordinates of the window's client area."""
        self.activate()
        xdotool("mousemove", "--window", self.window, x, y)
        xdotool("click", button)

    def screenshot(self, name):
        path = os.path.join(os.environ.get("TAVRO_E2E_ARTIFACTS", self.home), name + ".png")
        subprocess.run(["import", "-window", "root", path], timeout=TIMEOUT, check=False)
        return path

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("tavro did not exit")

    def stop_app(self):
        if self.app and self.app.poll() is None:
            os.killpg(self.app.pid, signal.SIGTERM)
            try:
                self.app.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.app.pid, signal.SIGKILL)
                self.app.wait()

    def close(self):
        self.stop_app()
        if self.portal and self.portal.poll() is None:
            self.portal.terminate()
            self.portal.wait(timeout=10)
        if self.own_home:
            shutil.rmtree(self.home, ignore_errors=True)


class WorkstationTest(unittest.TestCase):
    def setUp(self):
        self.ws = Workstation()
        self.addCleanup(self.ws.close)

    def visible_page(self):
        """The portal page whose latest visibility report says visible."""
        state = {}
        for report in self.ws.reports():
            if report["kind"] == "loaded":
                state[report["page"]] = report["data"].get("visibility")
            elif report["kind"] == "visibility":
                state[report["page"]] = report["data"]
        visible = [page for page, s in state.items() if s == "visible"]
        return visible[0] if len(visible) == 1 else None

    def wait_visible(self, page):
        wait_for(lambda: self.visible_page() == page, what=f"{page} to be the visible portal")

    def wait_opened(self, count):
        return wait_for(lambda: self.ws.opened() if len(self.ws.opened()) >= count else None,
                        what=f"{count} URL(s) handed to xdg-open")

    def requests_of(self, path):
        return [r for r in self.ws.requests() if r["request"] == path]


def main():
    unittest.main(verbosity=2)
