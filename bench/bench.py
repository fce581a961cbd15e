"""Measures the workstation against Chromium with three tabs, on one X display
and against the same heavy demo portal pages, in alternating rounds.

Runs inside tests/x11-session.sh (bench/run.sh arranges that). Writes the raw
samples as JSON, one row per run as CSV, a Markdown table and the data the
chart is drawn from into BENCH_OUT.
"""
import csv
import ctypes
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

from report import percentile

ENV = os.environ
TAVRO = ENV["TAVRO_BIN"]
PORTAL = ENV["TAVRO_DEMO_PORTAL_BIN"]
CLIPBOARD_BENCH = ENV["TAVRO_CLIPBOARD_BENCH_BIN"]
CHROMIUM = ENV.get("BENCH_CHROMIUM", "/usr/bin/chromium")
OUT = ENV["BENCH_OUT"]
ROUNDS = int(ENV.get("BENCH_ROUNDS", "3"))
SETTLE_S = float(ENV.get("BENCH_SETTLE_SECONDS", "10"))
IDLE_S = float(ENV.get("BENCH_IDLE_SECONDS", "60"))
SWITCHES = int(ENV.get("BENCH_SWITCHES", "50"))
CLIPBOARD_READS = int(ENV.get("BENCH_CLIPBOARD_READS", "100"))
PORT = 47631
ORIGIN = f"http://127.0.0.1:{PORT}"
PAGES = {"admin": "/shop-admin.html", "delivery": "/index.html", "pay": "/pay/"}
TIMEOUT = 60.0
CLK_TCK = os.sysconf("SC_CLK_TCK")
CHROMIUM_FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--no-default-browser-check"]


def log(message):
    print(f"bench: {message}", flush=True)


def wait_for(condition, timeout=TIMEOUT, interval=0.01, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(interval)


class Keyboard:
    """Key and button events through XTEST, the way xdotool sends them, but
    from this process, so the time taken just before an event is the event's
    and not a helper program's start-up."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display")

    def code(self, name):
        return self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))

    def ctrl(self, key):
        """Presses Ctrl+key; answers the wall-clock time of the key press."""
        ctrl, code = self.code("Control_L"), self.code(key)
        self.xtst.XTestFakeKeyEvent(self.display, ctrl, 1, 0)
        self.x11.XFlush(self.display)
        pressed = time.time()
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.xtst.XTestFakeKeyEvent(self.display, ctrl, 0, 0)
        self.x11.XFlush(self.display)
        return pressed

    def click(self):
        """Clicks where the pointer is; answers the wall-clock time of the press."""
        pressed = time.time()
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x11.XFlush(self.display)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)
        return pressed


def xdotool(*args):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=TIMEOUT)
    return result.stdout.strip() if result.returncode == 0 else ""


# ---- The process tree -------------------------------------------------------

def processes():
    """pid -> (ppid, utime + stime in ticks) for every process now running."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        table[int(name)] = (int(fields[1]), int(fields[11]) + int(fields[12]))
    return table


def in_environment(pid, marker):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            return marker in f.read()
    except OSError:
        return False


def tree(root, marker):
    """The root's descendants, and every process whose environment names the
    run's own directory: helpers that were re-parented away from the root
    (sandbox launchers, crash handlers) still count."""
    table = processes()
    members = {root} if root in table else set()
    members |= {pid for pid in table if in_environment(pid, marker)}
    grew = True
    while grew:
        more = {pid for pid, (ppid, _) in table.items() if ppid in members} - members
        members |= more
        grew = bool(more)
    return members, table


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            pass
    return total


def process_names(pids):
    names = []
    for pid in sorted(pids):
        try:
            with open(f"/proc/{pid}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return names


# ---- The demo portal and its log --------------------------------------------

class Portal:
    def __init__(self, home):
        self.log_path = os.path.join(home, "portal.log")
        self.process = subprocess.Popen([PORTAL, "--heavy", "--port", str(PORT), "--log", self.log_path],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if "listening" not in line:
            raise RuntimeError(f"demo portal did not start: {line!r}")

    def entries(self):
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path) as f:
            return [json.loads(line) for line in f if line.strip()]

    def reports(self, kind):
        return [dict(e["report"], ts=e["ts"]) for e in self.entries()
                if "report" in e and e["report"]["kind"] == kind]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


# ---- The two subjects -------------------------------------------------------

class Subject:
    name = ""
    window_pattern = ""

    def __init__(self, home):
        self.home = home
        self.env = dict(ENV)
        self.env.update({
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
        })
        self.process = None

    def command(self):
        raise NotImplementedError

    def start(self):
        self.process = subprocess.Popen(self.command(), env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)

    def window(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"{self.name} exited early with {self.process.returncode}")
        out = xdotool("search", "--onlyvisible", "--name", self.window_pattern)
        return out.splitlines()[0] if out else None

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()


class Workstation(Subject):
    name = "workstation"
    window_pattern = "^Tavro Ecosystem Workstation$"

    def command(self):
        return [TAVRO]


class Chromium(Subject):
    name = "chromium"
    window_pattern = " - Chromium$"

    def command(self):
        return [CHROMIUM, *CHROMIUM_FLAGS, f"--user-data-dir={os.path.join(self.home, 'profile')}",
                *[ORIGIN + PAGES[p] for p in ("admin", "delivery", "pay")]]


# ---- One run ----------------------------------------------------------------

class Switcher:
    """Brings a portal to the front: Ctrl+1 / Ctrl+2, or, when the workstation
    does not take those keys, a click on the header's tab."""

    def __init__(self, keyboard, window, clicks):
        self.keyboard = keyboard
        self.window = window
        self.clicks = clicks

    def __call__(self, portal):
        if self.clicks is None:
            return self.keyboard.ctrl("1" if portal == "admin" else "2")
        x, y = self.clicks[portal]
        xdotool("mousemove", "--window", self.window, x, y)
        return self.keyboard.click()


def visible_after(portal, page, since):
    for report in portal.reports("visibility"):
        if report["page"] == page and report["data"] == "visible" and report["wall"] >= since * 1000 - 1:
            return report
    return None


def measure_switches(subject, portal, keyboard):
    window = subject.window()
    xdotool("windowactivate", "--sync", window)
    time.sleep(0.5)
    switcher = Switcher(keyboard, window, None)
    pressed = switcher("delivery")
    found = None
    try:
        found = wait_for(lambda: visible_after(portal, PAGES["delivery"], pressed), timeout=3, what="Ctrl+2")
    except RuntimeError:
        pass
    method = "ctrl+digit"
    if found is None:
        switcher.clicks = find_tabs(window, portal, keyboard)
        method = "header tab click"
        if switcher.clicks is None:
            return {"method": "none", "latency_ms": [], "arrival_ms": []}
    latencies = []
    arrivals = []
    target = "admin"
    for _ in range(SWITCHES):
        time.sleep(0.25)
        pressed = switcher(target)
        report = wait_for(lambda: visible_after(portal, PAGES[target], pressed), timeout=10,
                          what=f"{target} to become visible")
        latencies.append(report["wall"] - pressed * 1000)
        # The server's arrival time bounds the page's own clock from above.
        arrivals.append((report["ts"] - pressed) * 1000)
        target = "delivery" if target == "admin" else "admin"
    return {"method": method, "latency_ms": latencies, "arrival_ms": arrivals}


def find_tabs(window, portal, keyboard):
    out = xdotool("getwindowgeometry", window)
    width = int(re.search(r"Geometry: (\d+)x", out).group(1))
    centre = width // 2
    for y in range(10, 120, 6):
        xdotool("mousemove", "--window", window, centre, y)
        pressed = keyboard.click()
        time.sleep(0.4)
        if visible_after(portal, PAGES["delivery"], pressed):
            for dx in range(100, 260, 10):
                xdotool("mousemove", "--window", window, centre - dx, y)
                pressed = keyboard.click()
                time.sleep(0.4)
                if visible_after(portal, PAGES["admin"], pressed):
                    return {"delivery": (centre, y), "admin": (centre - dx, y)}
            return None
    return None


def run_once(subject_class, keyboard):
    home = tempfile.mkdtemp(prefix=f"tavro-bench-{subject_class.name}-")
    portal = Portal(home)
    subject = subject_class(home)
    result = {"subject": subject.name}
    try:
        started = time.time()
        subject.start()
        wait_for(subject.window, what=f"the {subject.name} window")
        result["window_s"] = time.time() - started

        def three_loaded():
            pages = {r["page"]: r["ts"] for r in portal.reports("loaded")}
            return pages if len(pages) >= 3 else None
        loaded = wait_for(three_loaded, what="three portal pages loaded")
        result["loaded_s"] = max(loaded.values()) - started

        time.sleep(SETTLE_S)
        members, _ = tree(subject.process.pid, home.encode())
        result["pss_mib"] = pss_kib(members) / 1024
        result["processes"] = process_names(members)

        members, before = tree(subject.process.pid, home.encode())
        time.sleep(IDLE_S)
        after_members, after = tree(subject.process.pid, home.encode())
        ticks = sum(after[p][1] - (before[p][1] if p in before else 0) for p in after_members if p in after)
        result["idle_cpu_pct"] = ticks / CLK_TCK / IDLE_S * 100

        switches = measure_switches(subject, portal, keyboard)
        result["switch_method"] = switches["method"]
        result["switch_ms"] = switches["latency_ms"]
        result["switch_arrival_ms"] = switches["arrival_ms"]
    finally:
        subject.stop()
        portal.stop()
        shutil.rmtree(home, ignore_errors=True)
    return result


# ---- Clipboard --------------------------------------------------------------

CLIPBOARD_TEXT = "Order 4711 for 01712345678, 2 items, Dhaka"


def measure_clipboard():
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    owner.stdin.write(CLIPBOARD_TEXT.encode())
    owner.stdin.close()
    try:
        wait_for(lambda: subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                                        text=True).stdout == CLIPBOARD_TEXT, what="xclip to own the clipboard")
        per_process = []
        for _ in range(CLIPBOARD_READS):
            started = time.perf_counter()
            out = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True)
            per_process.append((time.perf_counter() - started) * 1000)
            if out.stdout != CLIPBOARD_TEXT:
                raise RuntimeError("xclip -o read something else")
        native = subprocess.run([CLIPBOARD_BENCH, str(CLIPBOARD_READS), CLIPBOARD_TEXT], capture_output=True,
                                text=True, timeout=TIMEOUT)
        if native.returncode != 0:
            raise RuntimeError(f"clipboard benchmark failed: {native.stdout}{native.stderr}")
        answer = json.loads(native.stdout)
        return {"process_ms": per_process, "native_ms": answer["read_ms"],
                "idle_max_tick_gap_ms": answer["idle_max_tick_gap_ms"],
                "read_max_tick_gap_ms": answer["read_max_tick_gap_ms"]}
    finally:
        owner.terminate()
        owner.wait(timeout=10)


# ---- Size ------------------------------------------------------------------

def du_bytes(path):
    return int(subprocess.run(["du", "-sb", path], capture_output=True, text=True, check=True).stdout.split()[0])


def measure_size():
    scratch = tempfile.mkdtemp(prefix="tavro-bench-size-")
    try:
        stripped = os.path.join(scratch, "tavro")
        subprocess.run(["strip", "-o", stripped, TAVRO], check=True)
        prefix = os.path.join(scratch, "prefix")
        subprocess.run(["cmake", "--install", ENV["TAVRO_BUILD_DIR"], "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        chromium_kib = 0
        for package in ("chromium", "chromium-common"):
            out = subprocess.run(["dpkg-query", "-W", "-f=${Installed-Size}", package], capture_output=True,
                                 text=True)
            chromium_kib += int(out.stdout or 0)
        return {"stripped_bytes": os.path.getsize(stripped), "installed_bytes": du_bytes(prefix),
                "chromium_installed_bytes": chromium_kib * 1024}
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


# ---- Main ------------------------------------------------------------------

def main():
    keyboard = Keyboard()
    runs = []
    clipboard = []
    subjects = [Workstation, Chromium]
    for round_index in range(ROUNDS):
        # Alternate which goes first, so a drift in the machine's load falls on both.
        order = subjects if round_index % 2 == 0 else subjects[::-1]
        for subject_class in order:
            log(f"round {round_index + 1}/{ROUNDS}: {subject_class.name}")
            result = run_once(subject_class, keyboard)
            result["round"] = round_index + 1
            runs.append(result)
            log(f"  window {result['window_s']:.2f} s, loaded {result['loaded_s']:.2f} s, "
                f"PSS {result['pss_mib']:.0f} MiB, idle CPU {result['idle_cpu_pct']:.2f} %, "
                f"switch ({result['switch_method']}) median "
                f"{statistics.median(result['switch_ms']) if result['switch_ms'] else float('nan'):.1f} ms")
        log(f"round {round_index + 1}/{ROUNDS}: clipboard")
        sample = measure_clipboard()
        sample["round"] = round_index + 1
        clipboard.append(sample)
    size = measure_size()
    with open(os.path.join(OUT, "latest.json"), "w") as f:
        json.dump({"runs": runs, "clipboard": clipboard, "size": size, "rounds": ROUNDS, "idle_seconds": IDLE_S,
                   "settle_seconds": SETTLE_S, "switches": SWITCHES, "clipboard_reads": CLIPBOARD_READS,
                   "load_before": ENV.get("BENCH_LOAD_BEFORE", ""), "load_after": open("/proc/loadavg").read().strip()},
                  f, indent=1)
    with open(os.path.join(OUT, "latest-runs.csv"), "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["round", "subject", "window_s", "loaded_s", "pss_mib", "idle_cpu_pct", "switch_method",
                         "switch_median_ms", "switch_p95_ms"])
        for r in runs:
            s = r["switch_ms"]
            writer.writerow([r["round"], r["subject"], f"{r['window_s']:.3f}", f"{r['loaded_s']:.3f}",
                             f"{r['pss_mib']:.1f}", f"{r['idle_cpu_pct']:.3f}", r["switch_method"],
                             f"{statistics.median(s):.2f}" if s else "", f"{percentile(s, 95):.2f}" if s else ""])
    log("raw samples written")


if __name__ == "__main__":
    main()
