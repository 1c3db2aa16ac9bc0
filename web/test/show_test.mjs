// The browser version in Debian's chromium, headless, driven like a viewer:
// - the show at a fixed step of 1/60 s (?fixed=60), started by a click, held at 3 s and at 50 s,
//   the canvas compared bit for bit with the desktop's recording of the same frames; the page's
//   audio runs; the first frame comes at once after the click; Escape stops the show, the page is
//   ready again and Space starts it, and then Enter;
// - gentle mode ticked on the start screen: the canvas equals the
//   desktop's --gentle frame (which differs from the default one), the title says so, and the box
//   follows G;
// - a phone turned sideways (844x390, touch): the start screen scrolls to its title, warning and
//   button, and buttons over the picture pause, switch gentle mode and stop the show;
// - a truncated, an empty and a missing archive: the page says what is wrong, never "Ready.", and
//   "Try again" loads it afresh (and plays once the archive is whole);
// - audio the browser keeps suspended, and no WebAudio at all: the show plays on its own clock and
//   the page says so.
// Usage: node show_test.mjs SITE_DIR DESKTOP_QVDEMO [SCREENSHOT_DIR]
//   SITE_DIR        the page, qvdemo_web.js, .wasm and do0z.avi (what web.sh serves)
//   DESKTOP_QVDEMO  the desktop program; it records its frames beside the do0z.avi of SITE_DIR
//   SCREENSHOT_DIR  when given, screenshots of the page are written there
// Exit code 0 when everything holds, 1 when something does not.
import { chromium } from "playwright-core";
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const [siteArg, desktopArg, shotsArg] = process.argv.slice(2);
if (!siteArg || !desktopArg) {
  console.error("usage: node show_test.mjs SITE_DIR DESKTOP_QVDEMO [SCREENSHOT_DIR]");
  process.exit(2);
}
const site = resolve(siteArg);
const desktop = resolve(desktopArg);
const shots = shotsArg ? resolve(shotsArg) : null;
const FPS = 60;
const MOMENTS = [3.0, 50.0];
const GENTLE_MOMENT = 1.0;
const WIDTH = 512;
const HEIGHT = 384;
// From the click to the first frame on the canvas, at most: the page has everything set up and
// the music decoded before it says "Ready.", and draws the first frame in the click (on an idle
// machine in a few tens of ms, the time of one frame; the bound leaves room for a busy one).
const FIRST_FRAME_MS = 500;

const work = mkdtempSync(join(tmpdir(), "qv-web-test-"));
let failed = false;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  failed ||= !ok;
}

// The desktop's frames as bytes R, G, B, A: the first frame of a fixed-step recording from a
// moment (the frame the page holds: the first shown at or past it), or frame `index` of a
// recording from the beginning (gentle mode depends on every frame before).
function desktopFrame({ seconds = 0, index = 0, gentle = false }) {
  const run = mkdtempSync(join(work, "desktop-"));
  symlinkSync(join(site, "do0z.avi"), join(run, "do0z.avi"));
  const args = ["--record", "frames/", "--fps", String(FPS), "--frames", String(index + 1)];
  if (seconds > 0) args.push("--start", String(seconds));
  if (gentle) args.push("--gentle");
  const record = spawnSync(desktop, args, { cwd: run, encoding: "utf8" });
  if (record.status !== 0) throw new Error(`the desktop recording failed: ${record.error ?? ""} ${record.stderr}`);
  const name = `frame_${String(index).padStart(6, "0")}.png`;
  const raw = spawnSync("ffmpeg", ["-loglevel", "error", "-i", join(run, "frames", name),
    "-f", "rawvideo", "-pix_fmt", "rgba", "-"], { maxBuffer: 1 << 24 });
  if (raw.status !== 0 || raw.stdout.length !== WIDTH * HEIGHT * 4) throw new Error("ffmpeg could not read the frame");
  return raw.stdout;
}

function differingBytes(a, b) {
  let differing = 0;
  let first = -1;
  for (let i = 0; i < b.length; ++i) {
    if (a[i] !== b[i]) {
      ++differing;
      if (first < 0) first = i;
    }
  }
  return { differing, first };
}

function compare(page, reference, what) {
  const { differing, first } = differingBytes(page, reference);
  const where = first < 0 ? "" : ` (first at x ${(first >> 2) % WIDTH}, y ${Math.floor((first >> 2) / WIDTH)})`;
  check(differing === 0, `the canvas ${what} equals the desktop's frame: ${differing} bytes differ${where}`);
}

async function serve(dir) {
  const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dir],
    { stdio: ["ignore", "pipe", "ignore"] });
  const port = await new Promise((done) => server.stdout.on("data", (d) => {
    const m = /port (\d+)/.exec(String(d));
    if (m) done(m[1]);
  }));
  return { server, url: `http://127.0.0.1:${port}/` };
}

// A folder served like the site, with another do0z.avi (bytes, or null for none).
function siteWithArchive(name, bytes) {
  const dir = join(work, name);
  mkdirSync(dir);
  for (const file of ["index.html", "page.js", "qvdemo_web.js", "qvdemo_web.wasm"]) {
    symlinkSync(join(site, file), join(dir, file));
  }
  if (bytes !== null) writeFileSync(join(dir, "do0z.avi"), bytes);
  return dir;
}

const flags = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];
let browser = null;
const servers = [];

// A page in a context of its own: a first visit, with nothing cached.
async function newPage({ viewport = { width: 1024, height: 768 }, touch = false, init = null } = {}) {
  const context = await browser.newContext({ viewport, hasTouch: touch, isMobile: touch });
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  page.on("pageerror", (e) => check(false, `no error on the page: ${e.message}`));
  return page;
}

async function screenshot(page, name) {
  if (shots) await page.screenshot({ path: join(shots, name) });
}

// Waits for the page's start screen to offer the start; returns the milliseconds it took.
async function waitReady(page, timeout = 60000) {
  const from = Date.now();
  await page.waitForFunction(() => window.qv && window.qv.phase?.() !== "preparing" &&
    !document.getElementById("start").disabled, null, { timeout, polling: 20 });
  return Date.now() - from;
}

// The moment of the click (before the page's own handler) and of the first frame on the canvas
// after it (after the handler, or at the first animation frame that has one), in the page's time.
async function watchFirstFrame(page) {
  await page.evaluate(() => {
    window.firstFrame = { clicked: null, shown: null };
    const look = () => {
      if (window.qv.frame() >= 0) {
        window.firstFrame.shown = performance.now();
        return;
      }
      requestAnimationFrame(look);
    };
    document.addEventListener("click", () => { window.firstFrame.clicked = performance.now(); },
      { capture: true, once: true });
    window.addEventListener("click", look, { once: true });
  });
}

async function holdAndRead(page, seconds) {
  await page.waitForFunction((s) => window.qv.paused() && window.qv.clock() >= s, seconds,
    { timeout: (seconds + 60) * 1000, polling: 100 });
  // One more animation frame, so that the held picture is the one on the canvas.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const state = await page.evaluate(() => ({ frame: window.qv.frame(), clock: window.qv.clock(),
    audio: window.qv.audioState() }));
  console.log(`held at frame ${state.frame}, show time ${state.clock.toFixed(4)} s`);
  state.pixels = Buffer.from(await page.evaluate(() => window.qv.pixels()), "base64");
  return state;
}

async function stopWithEscape(page, what) {
  await page.evaluate(() => window.qv.resume());
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !window.qv.running(), null, { timeout: 10000 }).catch(() => {});
  check(!(await page.evaluate(() => window.qv.running())), `Escape stops the show (${what})`);
  check(await page.evaluate(() => !document.getElementById("cover").hidden), `the start screen is back after Escape (${what})`);
}

// The show, held at two moments, against the desktop; the start at once after the click.
async function playsLikeTheDesktop(url) {
  const references = MOMENTS.map((seconds) => desktopFrame({ seconds }));
  const page = await newPage();
  const loadStart = Date.now();
  await page.goto(`${url}?fixed=${FPS}`);
  await waitReady(page);
  console.log(`page loaded and ready in ${Date.now() - loadStart} ms`);
  await screenshot(page, "start_1024x768.png");
  check(await page.evaluate(() => window.qv.audioState()) !== "running", "no sound before the click");

  for (let i = 0; i < MOMENTS.length; ++i) {
    const seconds = MOMENTS[i];
    await page.evaluate((s) => window.qv.holdAt(s), seconds);
    if (i === 0) {
      await watchFirstFrame(page);
      await page.click("#start");
      await page.waitForFunction(() => window.firstFrame.shown !== null, null, { timeout: 30000 }).catch(() => {});
      const { clicked, shown } = await page.evaluate(() => window.firstFrame);
      const ms = shown === null ? Infinity : shown - clicked;
      check(ms <= FIRST_FRAME_MS, `the first frame is on the canvas ${ms.toFixed(1)} ms after the click (at most ${FIRST_FRAME_MS})`);
    } else {
      await page.evaluate(() => window.qv.resume());
    }
    const state = await holdAndRead(page, seconds);
    compare(state.pixels, references[i], `at ${seconds} s`);
    check(state.audio === "running", `the audio context runs at ${seconds} s (${state.audio})`);
    if (i === 0) await screenshot(page, "show_1024x768.png");
  }
  await stopWithEscape(page, "first round");
  // Set up afresh for more rounds, which Space and Enter start (Enter also with the focus on the
  // gentle-mode box, where Space ticks it).
  for (const key of ["Space", "Enter"]) {
    await waitReady(page);
    if (key === "Enter") await page.focus("#gentle");
    await page.keyboard.press(key);
    await page.waitForFunction(() => window.qv.running() && window.qv.frame() >= 0, null, { timeout: 10000 }).catch(() => {});
    check(await page.evaluate(() => window.qv.running() && !window.qv.paused()), `${key} starts the show from the start screen (and does not pause it)`);
    await stopWithEscape(page, `started with ${key}`);
  }
  await page.context().close();
}

// Gentle mode chosen on the start screen plays gentle frames, bit for bit the desktop's.
async function gentleFromTheStartScreen(url) {
  const page = await newPage();
  await page.goto(`${url}?fixed=${FPS}`);
  await waitReady(page);
  await page.click("label");
  check(await page.evaluate(() => document.getElementById("gentle").checked), "the gentle-mode box is ticked");
  await page.evaluate((s) => window.qv.holdAt(s), GENTLE_MOMENT);
  await page.click("#start");
  const state = await holdAndRead(page, GENTLE_MOMENT);
  const gentle = desktopFrame({ index: state.frame, gentle: true });
  const plain = desktopFrame({ index: state.frame });
  check(differingBytes(gentle, plain).differing > 0, `the desktop's gentle frame ${state.frame} differs from its default one`);
  compare(state.pixels, gentle, `at ${GENTLE_MOMENT} s with the gentle-mode box ticked`);
  check(await page.evaluate(() => window.qv.gentle?.() === true), "gentle mode is on");
  check(/gentle/.test(await page.title()), `the title says gentle mode ("${await page.title()}")`);
  await page.evaluate(() => window.qv.resume());
  await page.keyboard.press("KeyG");
  await page.waitForFunction(() => !document.getElementById("gentle").checked, null, { timeout: 5000 }).catch(() => {});
  check(await page.evaluate(() => window.qv.gentle?.() === false), "G switches gentle mode off");
  check(!(await page.evaluate(() => document.getElementById("gentle").checked)), "the gentle-mode box follows G");
  await stopWithEscape(page, "gentle mode");
  check(!(await page.evaluate(() => document.getElementById("gentle").checked)), "the box still shows G's choice on the start screen");
  await page.context().close();
}

// A phone turned sideways: everything on the start screen can be reached, and the show has
// buttons for what the keys do.
async function onAShortTouchScreen(url) {
  const page = await newPage({ viewport: { width: 844, height: 390 }, touch: true });
  await page.goto(`${url}?fixed=${FPS}`);
  await waitReady(page);
  await screenshot(page, "start_844x390.png");
  const cover = await page.evaluate(() => {
    const c = document.getElementById("cover");
    return { scrolls: ["auto", "scroll"].includes(getComputedStyle(c).overflowY), tall: c.scrollHeight > c.clientHeight };
  });
  check(cover.scrolls && cover.tall, `the start screen scrolls when it is taller than the window (${JSON.stringify(cover)})`);
  for (const selector of ["h1", "#warning", "#gentle", "#start"]) {
    const box = await page.evaluate((s) => {
      const e = document.querySelector(s);
      e.scrollIntoView({ block: "nearest" });
      const r = e.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, height: innerHeight };
    }, selector);
    check(box.top >= 0 && box.bottom <= box.height, `${selector} can be scrolled into the window (${box.top.toFixed(0)} to ${box.bottom.toFixed(0)} of ${box.height})`);
  }
  await page.evaluate(() => document.getElementById("cover").scrollTo(0, 0));
  await screenshot(page, "start_844x390_top.png");
  const tap = async (selector) => {
    const visible = await page.isVisible(selector);
    check(visible, `${selector} is there to tap`);
    if (visible) await page.tap(selector);
  };
  await page.tap("#start");
  await page.waitForFunction(() => window.qv.running() && window.qv.frame() >= 0, null, { timeout: 10000 }).catch(() => {});
  await page.tap("#screen", { position: { x: 422, y: 150 } });
  await screenshot(page, "controls_844x390.png");
  await tap("#pause");
  check(await page.evaluate(() => window.qv.paused()), "the pause button pauses the show");
  await tap("#pause");
  check(!(await page.evaluate(() => window.qv.paused())), "the pause button lets it go on");
  await tap("#gentle-button");
  check(await page.evaluate(() => window.qv.gentle?.() === true), "the gentle button switches gentle mode on");
  await tap("#stop");
  await page.waitForFunction(() => !window.qv.running(), null, { timeout: 10000 }).catch(() => {});
  check(!(await page.evaluate(() => window.qv.running())), "the stop button stops the show");
  check(await page.evaluate(() => document.getElementById("gentle").checked), "the box shows the gentle mode chosen by the button");
  await page.context().close();
}

// Broken archives are named, in words, with a way back; never "Ready.".
async function brokenArchives() {
  const whole = readFileSync(join(site, "do0z.avi"));
  const cases = [
    { name: "truncated", bytes: whole.subarray(0, whole.length >> 1), says: /do0z\.avi.*(damaged|incomplete)/ },
    { name: "empty", bytes: Buffer.alloc(0), says: /do0z\.avi.*empty/ },
    { name: "missing", bytes: null, says: /do0z\.avi.*404/ },
  ];
  for (const c of cases) {
    const dir = siteWithArchive(c.name, c.bytes);
    const { server, url } = await serve(dir);
    servers.push(server);
    const page = await newPage();
    await page.goto(url);
    await page.waitForFunction(() => ["failed", "ready"].includes(window.qv.phase?.()) ||
      /Ready|could not/.test(document.getElementById("status").textContent), null,
      { timeout: 60000, polling: 50 }).catch(() => {});
    const state = await page.evaluate(() => ({ phase: window.qv.phase?.(), status: document.getElementById("status").textContent,
      button: document.getElementById("start").textContent, enabled: !document.getElementById("start").disabled,
      cover: !document.getElementById("cover").hidden }));
    check(state.phase === "failed" && c.says.test(state.status) && !/Ready/.test(state.status),
      `a ${c.name} archive is told on the page: "${state.status}"`);
    check(state.cover && state.enabled && /again/i.test(state.button), `a ${c.name} archive leaves a way back ("${state.button}")`);
    if (c.name === "truncated") {
      await screenshot(page, "truncated_1024x768.png");
      // The way back: once the archive is whole, "Try again" plays the show.
      writeFileSync(join(dir, "do0z.avi"), whole);
      await page.click("#start");
      await waitReady(page).catch(() => {});
      check(await page.evaluate(() => window.qv.phase?.() === "ready"), "Try again loads the page afresh and is ready with a whole archive");
    }
    await page.context().close();
  }
}

// When the page's audio cannot start, the show plays on its own clock and the page says so.
async function withoutSound(url) {
  const cases = [
    { name: "audio kept suspended", init: () => { AudioContext.prototype.resume = function () { return Promise.resolve(); }; } },
    { name: "no WebAudio", init: () => { delete window.AudioContext; delete window.webkitAudioContext; } },
  ];
  for (const c of cases) {
    const page = await newPage({ init: c.init });
    await page.goto(url);
    await waitReady(page).catch(() => {});
    await page.click("#start");
    await page.waitForTimeout(2500);
    const state = await page.evaluate(() => {
      const notice = document.getElementById("notice");
      return { clock: window.qv.clock(), running: window.qv.running(), notice: notice && !notice.hidden ? notice.textContent : "" };
    });
    check(state.running && state.clock > 1.0, `with ${c.name} the show plays on (${state.clock.toFixed(2)} s after 2.5 s)`);
    check(/sound/i.test(state.notice), `with ${c.name} the page says so: "${state.notice}"`);
    if (c.name === "no WebAudio") await screenshot(page, "no_audio_1024x768.png");
    await page.context().close();
  }
}

try {
  if (shots) mkdirSync(shots, { recursive: true });
  const { server, url } = await serve(site);
  servers.push(server);
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: flags });
  // QV_WEB_TEST_ONLY=words runs only the parts whose name has them.
  const only = process.env.QV_WEB_TEST_ONLY ?? "";
  for (const [name, run] of [["plays like the desktop", () => playsLikeTheDesktop(url)],
    ["gentle mode from the start screen", () => gentleFromTheStartScreen(url)],
    ["a short touch screen", () => onAShortTouchScreen(url)],
    ["broken archives", () => brokenArchives()],
    ["without sound", () => withoutSound(url)]]) {
    if (!name.includes(only)) continue;
    console.log(`-- ${name}`);
    try {
      await run();
    } catch (error) {
      check(false, `${name}: ${error && error.stack ? error.stack : error}`);
    }
  }
} catch (error) {
  check(false, String(error && error.stack ? error.stack : error));
} finally {
  if (browser) await browser.close();
  for (const server of servers) server.kill();
  rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
