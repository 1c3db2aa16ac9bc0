// The page around the show: fetches the program and the archive with a progress bar, puts the
// archive into the program's file system, has the show set up in steps (the page stays responsive
// and the bar moves) and the music decoded, and only then offers to start: the show starts on the
// viewer's click, Space or Enter (a browser lets a page sound only after a gesture) at once.
// Every failure is told in words, with a way back. While the show plays, buttons over the picture
// (a tap or a pointer move brings them) do what the keys do. ?fixed=N plays at a fixed step of
// 1/N s a frame, the show clock counting frames (for tests); window.qv lets a test read the state.
"use strict";

const params = new URLSearchParams(location.search);
const fixedFps = Math.max(0, parseInt(params.get("fixed") || "0", 10) || 0);
const cover = document.getElementById("cover");
const startButton = document.getElementById("start");
const statusLine = document.getElementById("status");
const details = document.getElementById("details");
const progress = document.getElementById("progress");
const gentleBox = document.getElementById("gentle");
const canvas = document.getElementById("screen");
const controls = document.getElementById("controls");
const notice = document.getElementById("notice");

// loading (the files), preparing (the set-up), ready, running, failed.
let phase = "loading";
let archive = null;
let programReady = false;
// The program's last lines of output: what a failure is explained by.
const recentLines = [];
// For tests and for the README's figures, in ms of performance.now().
const timing = { readyAt: null, clickedAt: null, firstFrameAt: null };

function setStatus(text) { statusLine.textContent = text; }

function mebibytes(n) { return (n / 1048576).toFixed(1) + " MiB"; }

function remember(text) {
  recentLines.push(text);
  if (recentLines.length > 8) recentLines.shift();
}

// A failure, in words, and the way back: the button loads the page afresh.
function fail(text) {
  if (phase === "failed") return;
  phase = "failed";
  setStatus(`The show could not be loaded: ${text}`);
  statusLine.classList.add("failed");
  const lines = recentLines.filter((line) => !text.includes(line.replace(/^qvdemo: /, "")));
  details.textContent = lines.join("\n");
  details.hidden = lines.length === 0;
  progress.hidden = true;
  controls.hidden = true;
  notice.hidden = true;
  startButton.textContent = "Try again";
  startButton.disabled = false;
  cover.hidden = false;
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
}

// The archive, read in pieces so that the bar moves.
async function fetchArchive() {
  const response = await fetch("do0z.avi", { cache: "no-cache" });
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
  if (total > 0 && received !== total) throw new Error(`do0z.avi arrived incomplete: ${received} of ${total} bytes`);
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const piece of pieces) { bytes.set(piece, at); at += piece.length; }
  return bytes;
}

// One step of the set-up at a time, the browser drawing the page between them.
function prepare(before) {
  phase = "preparing";
  startButton.disabled = true;
  progress.hidden = false;
  progress.value = 0;
  recentLines.length = 0;
  const steps = Module._qv_prepare_steps();
  const step = () => {
    let done;
    try {
      done = Module._qv_prepare_step();
    } catch (error) {
      fail(recentLines.length > 0 ? recentLines[recentLines.length - 1].replace(/^qvdemo: /, "") : String(error));
      return;
    }
    if (done < 0) {
      fail("the program gave no reason");
      return;
    }
    if (done === 0) {
      phase = "ready";
      progress.value = 1;
      setStatus(`${before}Ready.`);
      startButton.disabled = false;
      if (timing.readyAt === null) timing.readyAt = performance.now();
      return;
    }
    progress.value = done / steps;
    setStatus(`${before}Preparing the show: ${Math.round(100 * done / steps)}%`);
    // While the browser decodes the music there is nothing to do but wait.
    setTimeout(step, done >= steps - 1 ? 20 : 0);
  };
  setStatus(`${before}Preparing the show...`);
  setTimeout(step, 0);
}

function readyWhenBoth() {
  if (!archive || !programReady || phase !== "loading") return;
  Module.FS.writeFile("/do0z.avi", archive);
  archive = true;
  // The music is decoded before the click, in the context it will play in, which stays suspended
  // until the click: a page without one plays silent.
  try {
    Module.qvAudio = new AudioContext();
    Promise.resolve(Module.qvAudio.suspend()).catch(() => {});
  } catch (error) {
    Module.qvAudio = null;
    console.warn(`qvdemo: no WebAudio (${error.message}): the show plays silent`);
  }
  prepare("");
}

function start() {
  if (phase === "failed") {
    location.reload();
    return;
  }
  if (phase !== "ready") return;
  timing.clickedAt = performance.now();
  timing.firstFrameAt = null;
  // Suspended until now: the click lets it sound.
  if (Module.qvAudio) Promise.resolve(Module.qvAudio.resume()).catch(() => {});
  if (!Module._qv_start(fixedFps, 0, gentleBox.checked ? 1 : 0)) {
    fail("the show could not start (see the browser's console)");
    return;
  }
  phase = "running";
  cover.hidden = true;
  canvas.focus();
  const firstFrame = () => {
    if (phase !== "running") return;
    if (Module._qv_frame() < 0) {
      requestAnimationFrame(firstFrame);
      return;
    }
    timing.firstFrameAt = performance.now();
  };
  requestAnimationFrame(firstFrame);
}

// The buttons over the picture follow the show's state: paused, gentle mode.
function syncControls() {
  if (phase !== "running") return;
  const paused = Module._qv_paused() === 1;
  const gentle = Module._qv_gentle() === 1;
  const pause = document.getElementById("pause");
  pause.textContent = paused ? "Play" : "Pause";
  pause.setAttribute("aria-pressed", String(paused));
  document.getElementById("gentle-button").setAttribute("aria-pressed", String(gentle));
  gentleBox.checked = gentle;
}

let controlsTimer = 0;
function showControls() {
  if (phase !== "running") return;
  syncControls();
  controls.hidden = false;
  clearTimeout(controlsTimer);
  controlsTimer = setTimeout(() => { controls.hidden = true; }, 4000);
}

function press(code) {
  Module.ccall("qv_press", null, ["string"], [code]);
  syncControls();
  showControls();
}

var Module = {
  canvas,
  onRuntimeInitialized() { programReady = true; readyWhenBoth(); },
  onShowEnded() {
    phase = "idle";
    gentleBox.checked = Module._qv_gentle() === 1;
    controls.hidden = true;
    notice.hidden = true;
    startButton.textContent = "Click to play again";
    cover.hidden = false;
    prepare("The show has ended. ");
  },
  // Why the show cannot be played, told by the program.
  onProblem(text) { fail(text); },
  // A fatal error in a file of the show: the program's last lines say which.
  onFatal() {
    const last = recentLines.length > 0 ? recentLines[recentLines.length - 1] : "a file of the show is missing or broken";
    fail(last.replace(/^qvdemo: /, ""));
  },
  // Something the viewer should know while the show plays.
  onNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
    setTimeout(() => { if (notice.textContent === text) notice.hidden = true; }, 10000);
  },
  onAbort(what) { fail(`the program stopped (${what})`); },
  print(text) { remember(text); console.log(text); },
  printErr(text) { remember(text); console.warn(text); },
};

// A click anywhere on the start screen starts the show, except on the gentle-mode choice; on a
// failure only the button acts (it loads the page afresh).
cover.addEventListener("click", (event) => {
  if (event.target.closest("label")) return;
  if (phase === "failed" && event.target !== startButton) return;
  start();
});
// Space and Enter start it as well (on the check box, Space ticks it as usual).
document.addEventListener("keydown", (event) => {
  if (cover.hidden || event.ctrlKey || event.altKey || event.metaKey) return;
  if (!["Space", "Enter", "NumpadEnter"].includes(event.code)) return;
  if (event.target === gentleBox && event.code === "Space") return;
  event.preventDefault();
  start();
});
// The show's keys change its state too: the buttons and the box follow them.
document.addEventListener("keyup", () => setTimeout(syncControls, 0));
canvas.addEventListener("pointerdown", showControls);
canvas.addEventListener("pointermove", (event) => { if (event.pointerType === "mouse") showControls(); });
controls.addEventListener("pointerdown", showControls);
document.getElementById("pause").addEventListener("click", () => press("Space"));
document.getElementById("gentle-button").addEventListener("click", () => press("KeyG"));
document.getElementById("stop").addEventListener("click", () => press("Escape"));
document.getElementById("fullscreen").addEventListener("click", () => {
  if (Module.qvToggleFullscreen) Module.qvToggleFullscreen();
});

// For tests: the show's state and the canvas's pixels.
window.qv = {
  phase: () => phase,
  running: () => Module._qv_running() === 1,
  frame: () => Module._qv_frame(),
  clock: () => Module._qv_show_clock(),
  paused: () => Module._qv_paused() === 1,
  gentle: () => Module._qv_gentle() === 1,
  holdAt: (seconds) => Module._qv_hold_at(seconds),
  resume: () => Module._qv_resume(),
  audioState: () => (Module.qvAudio ? Module.qvAudio.state : "none"),
  timing: () => ({ ...timing }),
  // The canvas's pixels as bytes R, G, B, A, row after row, base64-encoded.
  pixels() {
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  },
};

fetchArchive().then((bytes) => { archive = bytes; readyWhenBoth(); },
  (error) => fail(error.message));
const script = document.createElement("script");
script.src = "qvdemo_web.js";
script.onerror = () => fail("the program qvdemo_web.js could not be loaded");
document.body.appendChild(script);
