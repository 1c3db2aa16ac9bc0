// Drives Debian's chromium headless: reads a canvas's pixels, the AudioContext's state before and
// after a click, and which audio formats decodeAudioData accepts. Exit code 1 when the pixels differ.
// Usage: node chromium_probe.mjs   (after npm ci; serves probe.html with python3 -m http.server)
import { chromium } from "playwright-core";
import { spawn, spawnSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const here = new URL(".", import.meta.url).pathname;
const root = mkdtempSync(join(tmpdir(), "qv-probe-"));
copyFileSync(join(here, "probe.html"), join(root, "probe.html"));
// One second of a stereo tone in each format, made by ffmpeg when it is installed.
const formats = { "tone.wav": [], "tone.ogg": ["-c:a", "libvorbis"], "tone.opus": ["-c:a", "libopus"],
  "tone.mp3": ["-c:a", "libmp3lame"], "tone.flac": [], "tone.m4a": ["-c:a", "aac"] };
for (const [name, codec] of Object.entries(formats)) {
  spawnSync("ffmpeg", ["-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=44100",
    "-ac", "2", ...codec, join(root, name)]);
}

const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", root]);
const port = await new Promise((resolve) => server.stdout.on("data", (d) => {
  const m = /port (\d+)/.exec(String(d));
  if (m) resolve(m[1]);
}));
const flags = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];
let failed = false;
try {
  for (const extra of [[], ["--autoplay-policy=no-user-gesture-required"]]) {
    const profile = mkdtempSync(join(tmpdir(), "qv-profile-"));
    const browser = await chromium.launchPersistentContext(profile, { executablePath: "/usr/bin/chromium",
      headless: true, args: [...flags, ...extra] });
    const page = browser.pages()[0] ?? await browser.newPage();
    await page.goto(`http://127.0.0.1:${port}/probe.html`);
    const pixels = await page.evaluate(() =>
      Array.from(document.getElementById("screen").getContext("2d").getImageData(0, 0, 4, 2).data));
    const expected = [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 1, 2, 3, 255,
      128, 64, 32, 255, 255, 255, 255, 255, 0, 0, 0, 255, 7, 77, 177, 255];
    const same = JSON.stringify(pixels) === JSON.stringify(expected);
    failed ||= !same;
    const before = await page.evaluate(() => window.audio.state);
    await page.mouse.click(1, 1);
    await page.waitForTimeout(200);
    const after = await page.evaluate(() => window.audio.state);
    console.log(`chromium ${browser.browser()?.version() ?? ""} flags ${extra.join(" ") || "(none extra)"}:`);
    console.log(`  canvas pixels ${same ? "as drawn" : "DIFFER: " + pixels}`);
    console.log(`  AudioContext ${before} before the click, ${after} after it`);
    if (extra.length === 0) {
      for (const name of Object.keys(formats)) console.log(`  decodeAudioData ${name}: ${await page.evaluate((n) => window.decode(n), name)}`);
    }
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
} finally {
  server.kill();
  rmSync(root, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
