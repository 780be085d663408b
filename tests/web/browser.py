#!/usr/bin/python3
"""Headless Chromium for the web tests, driven through chromedriver by Selenium.

Reads one JSON command a line on standard input and answers each with one JSON line on standard
output; ends the browser at the end of its input. Commands ("op"):
  open url                 load the page
  wait js timeout          wait until the JavaScript expression is true; {"ok": bool}
  eval js                  {"value": the expression's value}
  canvas                   {"bits": base64 of 640x200 bytes, 1 lit 0 dark, "lit": [r, g, b]}
  keys keys                press keys on the page: "F1".."F12", "Enter", "Backspace", "Escape",
                           or text typed as it is
  click selector           click the element
  screenshot file w h      a PNG of the window, w x h CSS pixels
"""
import base64
import json
import os
import shutil
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

KEYS = {"Enter": Keys.ENTER, "Backspace": Keys.BACKSPACE, "Escape": Keys.ESCAPE,
        **{f"F{n}": getattr(Keys, f"F{n}") for n in range(1, 13)}}

CANVAS_BITS = """
const c = document.getElementById('screen');
const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
let s = '', lit = null;
for (let i = 0; i < d.length; i += 4) {
  const on = d[i] | d[i + 1] | d[i + 2];
  if (on && !lit) lit = [d[i], d[i + 1], d[i + 2]];
  s += on ? '\\x01' : '\\x00';
}
return [btoa(s), lit];
"""


def start(profile):
    options = webdriver.ChromeOptions()
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage", "--window-size=1000,700",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait(driver, js, timeout):
    deadline = time.monotonic() + timeout
    while True:
        if driver.execute_script("return !!(" + js + ");"):
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)  # polling the page for the event: the only way in


def run(driver, command):
    op = command["op"]
    if op == "open":
        driver.get(command["url"])
        return {}
    if op == "wait":
        return {"ok": wait(driver, command["js"], command.get("timeout", 30))}
    if op == "eval":
        return {"value": driver.execute_script("return (" + command["js"] + ");")}
    if op == "canvas":
        bits, lit = driver.execute_script(CANVAS_BITS)
        return {"bits": bits, "lit": lit}
    if op == "keys":
        actions = ActionChains(driver)
        for k in command["keys"]:
            actions.send_keys(KEYS.get(k, k))
        actions.perform()
        return {}
    if op == "click":
        driver.find_element(By.CSS_SELECTOR, command["selector"]).click()
        return {}
    if op == "screenshot":
        driver.set_window_rect(width=command["w"], height=command["h"])
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": command["w"], "height": command["h"], "deviceScaleFactor": 1,
            "mobile": False})
        driver.execute_script("window.dispatchEvent(new Event('resize'));")
        driver.save_screenshot(command["file"])
        return {}
    raise ValueError("unknown op " + op)


def main():
    profile = tempfile.mkdtemp(prefix="orbiline-chromium-")
    driver = None
    try:
        driver = start(profile)
        print(json.dumps({"ready": True}), flush=True)
        for line in sys.stdin:
            try:
                answer = run(driver, json.loads(line))
            except Exception as e:  # the test reads the failure
                answer = {"error": repr(e)}
            print(json.dumps(answer), flush=True)
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
