#!/usr/bin/python3
"""The cost of serving the display, and the delay from a fix to the browser.

Usage: bench/web_bench.py BUILD_DIR [SECONDS]

Runs the receiver simulator on a pseudo-terminal at 10 sentences a second and the program live
from it, headless, with --serve on loopback; takes the program's processor time over SECONDS
(default 20) with no page open, then again with ten pages open in headless Chromium (tabs of
one browser), and reads from each page the delay from each fix update (stamped by the program)
to its frame being drawn in the page (read there). Prints both.
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import start  # noqa: E402  (the tests' own headless Chromium)

VIEWERS = 10


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(pid, seconds):
    before, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)  # the measured span itself
    return (cpu_seconds(pid) - before) / (time.monotonic() - t0)


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    work = tempfile.mkdtemp(prefix="orbiline-web-bench-")
    sim = subprocess.Popen([os.path.join(build, "orbiline-sim"), "--pty", "--speed", "10"],
                           stdout=subprocess.PIPE, text=True)
    pty = sim.stdout.readline().strip()
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"))
    program = subprocess.Popen(
        [os.path.join(build, "orbiline"), "--mode", "1", "--com1", pty, "--menu", "3",
         "--ellipsoid", "B", "--headless", "--serve", "127.0.0.1:0"],
        cwd=work, env=env, stderr=subprocess.PIPE, text=True)
    url = ""
    while not url:
        line = program.stderr.readline()
        if not line:
            sys.exit("web bench: the program printed no address")
        if line.startswith("orbiline: serving "):
            url = line.split()[-1]
    driver = None
    try:
        time.sleep(3)  # the first fixes, PROJ loaded
        alone = measure(program.pid, seconds)
        driver = start(os.path.join(work, "chromium"))
        for i in range(VIEWERS):
            if i:
                driver.switch_to.new_window("tab")
            driver.get(url)
        handles = driver.window_handles
        for h in handles:
            driver.switch_to.window(h)
            deadline = time.monotonic() + 30
            while not driver.execute_script("return window.orbiline.connected") and \
                    time.monotonic() < deadline:
                time.sleep(0.05)
            driver.execute_script("window.orbiline.delays.length = 0")
        watched = measure(program.pid, seconds)
        delays = []
        for h in handles:
            driver.switch_to.window(h)
            delays += driver.execute_script("return window.orbiline.delays")
    finally:
        if driver:
            driver.quit()
        program.send_signal(signal.SIGTERM)
        program.wait()
        sim.terminate()
        sim.wait()
    per_viewer = 100 * (watched - alone) / VIEWERS
    print(f"serving, 10 Hz live: {100 * alone:.2f}% of a core with no page, "
          f"{100 * watched:.2f}% with {VIEWERS}: {per_viewer:.3f}% of a core per viewer "
          f"(target < 1%)")
    if delays:
        delays.sort()
        p95 = delays[int(0.95 * (len(delays) - 1))]
        print(f"fix to browser: median {statistics.median(delays):.1f} ms, 95% {p95:.1f} ms, "
              f"max {delays[-1]:.1f} ms over {len(delays)} frames (target < 50 ms)")
    else:
        print("fix to browser: no frame with a fix reached the pages")


if __name__ == "__main__":
    main()
