// The display's page: frames from the program over a WebSocket drawn into the 640x200 canvas,
// keys sent back. The frame and key formats are described in hosts/web_protocol.h.
"use strict";

const WIDTH = 640, HEIGHT = 200, ROW_BYTES = 80, HEAD = 16;
const PICTURE_HEIGHT = 480;  // the canvas is shown 4:3, as 640x480
const canvas = document.getElementById("screen");
const context = canvas.getContext("2d", { alpha: false });
const image = context.createImageData(WIDTH, HEIGHT);
const plane = new Uint8Array(ROW_BYTES * HEIGHT);
const statusLine = document.getElementById("status");
const cursorMark = document.getElementById("cursor");
const key = new URLSearchParams(location.search).get("key") || "";

// What tests and measurements read.
const state = window.orbiline = { connected: false, keys: false, frames: 0, delays: [],
  refusal: "", lit: [255, 255, 255] };

let socket = null, retryMs = 500, cursor = { row: 0, col: 0 };

function setStatus(text, kind) {
  statusLine.textContent = text;
  statusLine.className = kind;
}

function paintRows(first, count) {
  const [r, g, b] = state.lit;
  const data = image.data;
  for (let y = first; y < first + count; ++y)
    for (let x = 0; x < WIDTH; ++x) {
      const lit = (plane[y * ROW_BYTES + (x >> 3)] >> (7 - (x & 7))) & 1;
      const at = (y * WIDTH + x) * 4;
      data[at] = lit ? r : 0; data[at + 1] = lit ? g : 0; data[at + 2] = lit ? b : 0;
      data[at + 3] = 255;
    }
  if (count > 0) context.putImageData(image, 0, 0, 0, first, WIDTH, count);
}

function takeFrame(bytes) {
  const view = new DataView(bytes);
  if (bytes.byteLength < HEAD || view.getUint8(0) !== 70) return;
  const first = view.getUint8(1), count = view.getUint8(2);
  plane.set(new Uint8Array(bytes, HEAD, count * ROW_BYTES), first * ROW_BYTES);
  paintRows(first, count);
  cursor = { row: view.getUint8(3), col: view.getUint8(4) };
  placeCursor();
  const stamp = view.getFloat64(8, true);
  if (stamp > 0 && stamp !== state.lastStamp) {
    state.lastStamp = stamp;
    state.delays.push(Date.now() - stamp);
    if (state.delays.length > 1000) state.delays.shift();
  }
  ++state.frames;
}

function takeHello(text) {
  const hello = JSON.parse(text);
  state.keys = hello.keys;
  const c = parseInt(hello.colour.slice(1), 16);
  state.lit = [(c >> 16) & 255, (c >> 8) & 255, c & 255];
  cursorMark.style.background = hello.colour;
  paintRows(0, HEIGHT);
  for (const b of document.querySelectorAll("#keys button")) b.disabled = !state.keys;
  setStatus(state.keys ? "Connected: your keys reach the program."
    : key ? "Connected." : "Connected: watching only (this address holds no key).", "live");
}

function connect() {
  const scheme = location.protocol === "https:" ? "wss://" : "ws://";
  socket = new WebSocket(scheme + location.host + "/ws" + (key ? "?key=" + encodeURIComponent(key) : ""));
  socket.binaryType = "arraybuffer";
  socket.onopen = () => { state.connected = true; retryMs = 500; state.refusal = ""; };
  socket.onmessage = (event) => {
    if (typeof event.data === "string") takeHello(event.data); else takeFrame(event.data);
  };
  socket.onclose = (event) => {
    state.connected = false;
    state.keys = false;
    if (event.reason) state.refusal = event.reason;
    const why = event.reason ? "Refused: " + event.reason + "." : "Not connected.";
    setStatus(why + " Trying again; the last screen stays.", "down");
    setTimeout(connect, retryMs);
    retryMs = Math.min(retryMs * 2, event.code === 1013 ? 10000 : 4000);
  };
}

function send(name) {
  if (socket && socket.readyState === WebSocket.OPEN && state.keys) socket.send(name);
}

// The keys the program takes, by the browser's names for them.
const NAMED = { Enter: "Enter", Backspace: "Backspace", Escape: "Esc", ArrowUp: "Up",
  ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right" };

function keyName(event) {
  if (/^F([1-9]|10)$/.test(event.key)) return event.repeat ? "" : event.key;
  if (NAMED[event.key]) return NAMED[event.key];
  if (event.key.length === 1 && event.key >= " " && event.key <= "~" &&
      !event.ctrlKey && !event.metaKey && !event.altKey) return "c" + event.key;
  return null;
}

// The browser's own uses of these keys (F5 reloads, F1 helps, Backspace goes back) are kept
// from them while the page has the focus.
document.addEventListener("keydown", (event) => {
  const name = keyName(event);
  if (name === null) return;
  event.preventDefault();
  if (name) send(name);
}, true);
document.addEventListener("help", (event) => event.preventDefault());

for (const button of document.querySelectorAll("#keys button")) {
  button.tabIndex = -1;
  button.addEventListener("mousedown", (event) => event.preventDefault());
  button.addEventListener("click", () => send(button.dataset.key));
}
document.getElementById("save").href = "/screen.png";

// 640x480 at a whole number of device pixels per picture pixel where that fits, else as large as
// fits; crisp either way.
function fit() {
  const box = document.getElementById("display").getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const fits = Math.min(box.width * ratio / WIDTH, box.height * ratio / PICTURE_HEIGHT);
  const scale = fits >= 1 ? Math.floor(fits) : fits;
  canvas.style.width = (WIDTH * scale / ratio) + "px";
  canvas.style.height = (PICTURE_HEIGHT * scale / ratio) + "px";
  placeCursor();
}

// The input cursor of a prompt: an underline over the canvas's text cell, blinking.
function placeCursor() {
  if (cursor.row === 0) { cursorMark.hidden = true; return; }
  const rect = canvas.getBoundingClientRect(), box = canvas.parentElement.getBoundingClientRect();
  const cellW = rect.width / 80, cellH = rect.height / 25;
  cursorMark.style.left = (rect.left - box.left + (cursor.col - 1) * cellW) + "px";
  cursorMark.style.top = (rect.top - box.top + cursor.row * cellH - cellH / 4) + "px";
  cursorMark.style.width = cellW + "px";
  cursorMark.style.height = (cellH / 4) + "px";
  cursorMark.hidden = false;
}
setInterval(() => {
  if (cursor.row !== 0) cursorMark.style.visibility =
    cursorMark.style.visibility === "hidden" ? "visible" : "hidden";
}, 266);

window.addEventListener("resize", fit);
fit();
paintRows(0, HEIGHT);
connect();
