// The page around the show: fetches the program and the archive with a progress bar, puts the
// archive into the program's file system, and starts the show on the viewer's click (a browser
// lets a page sound only after a gesture). ?fixed=N plays at a fixed step of 1/N s a frame, the
// show clock counting frames (for tests); window.qv lets a test read the show's state.
"use strict";

const params = new URLSearchParams(location.search);
const fixedFps = Math.max(0, parseInt(params.get("fixed") || "0", 10) || 0);
const cover = document.getElementById("cover");
const startButton = document.getElementById("start");
const statusLine = document.getElementById("status");
const progress = document.getElementById("progress");

let archive = null;
let programReady = false;

function setStatus(text) { statusLine.textContent = text; }

function mebibytes(n) { return (n / 1048576).toFixed(1) + " MiB"; }

// The archive, read in pieces so that the bar moves.
async function fetchArchive() {
  const response = await fetch("do0z.avi");
  if (!response.ok) throw new Error(`do0z.avi: ${response.status} ${response.statusText}`);
  const total = Number(response.headers.get("Content-Length")) || 0;
  const reader = response.body.getReader();
  const pieces = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    pieces.push(value);
    received += value.length;
    if (total > 0) progress.value = received / total;
    setStatus(`Loading the show: ${mebibytes(received)}${total > 0 ? " of " + mebibytes(total) : ""}`);
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const piece of pieces) { bytes.set(piece, at); at += piece.length; }
  return bytes;
}

function readyWhenBoth() {
  if (!archive || !programReady) return;
  Module.FS.writeFile("/do0z.avi", archive);
  archive = true;
  progress.value = 1;
  setStatus("Ready.");
  startButton.disabled = false;
}

function start() {
  if (startButton.disabled) return;
  if (!Module.qvAudio) Module.qvAudio = new AudioContext();
  Module.qvAudio.resume();
  if (!Module._qv_start(fixedFps, 0, document.getElementById("gentle").checked ? 1 : 0)) {
    setStatus("The show could not start (see the browser's console).");
    return;
  }
  cover.hidden = true;
  document.getElementById("screen").focus();
}

var Module = {
  canvas: document.getElementById("screen"),
  onRuntimeInitialized() { programReady = true; readyWhenBoth(); },
  onShowEnded() {
    setStatus("The show has ended.");
    startButton.textContent = "Click to play again";
    cover.hidden = false;
  },
  print(text) { console.log(text); },
  printErr(text) { console.warn(text); },
};

// A click anywhere on the start screen starts the show, except on the gentle-mode choice.
cover.addEventListener("click", (event) => { if (!event.target.closest("label")) start(); });

// For tests: the show's state and the canvas's pixels.
window.qv = {
  running: () => Module._qv_running() === 1,
  frame: () => Module._qv_frame(),
  clock: () => Module._qv_show_clock(),
  paused: () => Module._qv_paused() === 1,
  holdAt: (seconds) => Module._qv_hold_at(seconds),
  resume: () => Module._qv_resume(),
  audioState: () => (Module.qvAudio ? Module.qvAudio.state : "none"),
  // The canvas's pixels as bytes R, G, B, A, row after row, base64-encoded.
  pixels() {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  },
};

fetchArchive().then((bytes) => { archive = bytes; readyWhenBoth(); },
  (error) => setStatus(`The show could not be loaded: ${error.message}`));
const script = document.createElement("script");
script.src = "qvdemo_web.js";
document.body.appendChild(script);
