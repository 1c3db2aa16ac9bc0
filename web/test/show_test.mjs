// The browser version in Debian's chromium, headless, driven like a viewer: opens the served page at
// a fixed step of 1/60 s (?fixed=60), clicks to start, holds the show at 3 s and at 50 s and
// compares the canvas's pixels bit for bit with the desktop's recording of the same frames, checks
// that the page's audio runs, and that Escape stops the show.
// Usage: node show_test.mjs SITE_DIR DESKTOP_QVDEMO
//   SITE_DIR        the page, qvdemo_web.js, .wasm and do0z.avi (what web.sh serves)
//   DESKTOP_QVDEMO  the desktop program; it records its frames beside the do0z.avi of SITE_DIR
// Exit code 0 when everything holds, 1 when something does not.
import { chromium } from "playwright-core";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const [siteArg, desktopArg] = process.argv.slice(2);
if (!siteArg || !desktopArg) {
  console.error("usage: node show_test.mjs SITE_DIR DESKTOP_QVDEMO");
  process.exit(2);
}
const site = resolve(siteArg);
const desktop = resolve(desktopArg);
const FPS = 60;
const MOMENTS = [3.0, 50.0];
const WIDTH = 512;
const HEIGHT = 384;

const work = mkdtempSync(join(tmpdir(), "qv-web-test-"));
let failed = false;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  failed ||= !ok;
}

// The desktop's frame: the first frame of a fixed-step recording from that moment (the same frame
// the page holds: the first shown at or past it), as bytes R, G, B, A.
function desktopFrame(seconds) {
  const run = join(work, `desktop-${seconds}`);
  spawnSync("mkdir", ["-p", run]);
  symlinkSync(join(site, "do0z.avi"), join(run, "do0z.avi"));
  const record = spawnSync(desktop, ["--record", "frames/", "--fps", String(FPS), "--start", String(seconds),
    "--frames", "1"], { cwd: run, encoding: "utf8" });
  if (record.status !== 0) throw new Error(`the desktop recording failed: ${record.stderr}`);
  const raw = spawnSync("ffmpeg", ["-loglevel", "error", "-i", join(run, "frames", "frame_000000.png"),
    "-f", "rawvideo", "-pix_fmt", "rgba", "-"], { maxBuffer: 1 << 24 });
  if (raw.status !== 0 || raw.stdout.length !== WIDTH * HEIGHT * 4) throw new Error("ffmpeg could not read the frame");
  return raw.stdout;
}

function compare(page, reference, seconds) {
  let differing = 0;
  let first = -1;
  for (let i = 0; i < reference.length; ++i) {
    if (page[i] !== reference[i]) {
      ++differing;
      if (first < 0) first = i;
    }
  }
  const where = first < 0 ? "" : ` (first at x ${(first >> 2) % WIDTH}, y ${Math.floor((first >> 2) / WIDTH)})`;
  check(differing === 0, `the canvas at ${seconds} s equals the desktop's frame: ${differing} bytes differ${where}`);
}

const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site],
  { stdio: ["ignore", "pipe", "ignore"] });
const port = await new Promise((done) => server.stdout.on("data", (d) => {
  const m = /port (\d+)/.exec(String(d));
  if (m) done(m[1]);
}));
const flags = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];
const profile = mkdtempSync(join(tmpdir(), "qv-profile-"));
let browser = null;
try {
  const references = MOMENTS.map(desktopFrame);
  browser = await chromium.launchPersistentContext(profile, { executablePath: "/usr/bin/chromium", headless: true,
    args: flags, viewport: { width: 1024, height: 768 } });
  const page = browser.pages()[0] ?? await browser.newPage();
  page.on("pageerror", (e) => check(false, `no error on the page: ${e.message}`));
  const loadStart = Date.now();
  await page.goto(`http://127.0.0.1:${port}/?fixed=${FPS}`);
  await page.waitForSelector("#start:not([disabled])", { timeout: 60000 });
  console.log(`page loaded and ready in ${Date.now() - loadStart} ms`);
  check(await page.evaluate(() => window.qv.audioState()) !== "running", "no sound before the click");

  for (let i = 0; i < MOMENTS.length; ++i) {
    const seconds = MOMENTS[i];
    await page.evaluate((s) => window.qv.holdAt(s), seconds);
    if (i === 0) {
      await page.click("#start");
    } else {
      await page.evaluate(() => window.qv.resume());
    }
    await page.waitForFunction((s) => window.qv.paused() && window.qv.clock() >= s, seconds,
      { timeout: (seconds + 60) * 1000, polling: 100 });
    // One more animation frame, so that the held picture is the one on the canvas.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const state = await page.evaluate(() => ({ frame: window.qv.frame(), clock: window.qv.clock(),
      audio: window.qv.audioState() }));
    console.log(`held at frame ${state.frame}, show time ${state.clock.toFixed(4)} s`);
    const pixels = Buffer.from(await page.evaluate(() => window.qv.pixels()), "base64");
    compare(pixels, references[i], seconds);
    check(state.audio === "running", `the audio context runs at ${seconds} s (${state.audio})`);
  }
  await page.evaluate(() => window.qv.resume());
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !window.qv.running(), null, { timeout: 10000 }).catch(() => {});
  check(!(await page.evaluate(() => window.qv.running())), "Escape stops the show");
  check(await page.evaluate(() => !document.getElementById("cover").hidden), "the start screen is back after Escape");
} catch (error) {
  check(false, String(error && error.stack ? error.stack : error));
} finally {
  if (browser) await browser.close();
  server.kill();
  rmSync(profile, { recursive: true, force: true });
  rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
