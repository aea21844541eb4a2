// The playground's benchmarks: page load to first frame, the tour's frame at
// 1280x720 in headless Chromium against the native player's, the orbit frame
// in WebAssembly against native and against three.js OrbitControls in the
// same page, and the download size compressed.
//   node bench/web/run.mjs    (after scripts/playground --build build/web/site
//                              and a release build of hyplay)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch, openPlayer } from '../../tests/browser/browser.mjs';
import { loadScene } from '../../tests/browser/fixture.mjs';
import { serve } from '../../tests/browser/server.mjs';

const root = new URL('../..', import.meta.url).pathname;
const site = process.env.HYPLAY_SITE ?? join(root, 'build/web/site');
const hyplay = process.env.HYPLAY_NATIVE ?? join(root, 'build/release/bin/hyplay');
const kOrbits = 1000, kOrbitFrames = 2000, kTourFrames = 150;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The scene of bench/OrbitScene.cpp: count Keyboard Camera Orbits on a ring, Right Arrow held.
function orbitScene(count, frames) {
  const objects = [], behaviors = [], on = [];
  for (let i = 0; i < count; ++i) {
    const angle = i * 0.001;
    objects.push({ name: `Cam${i}`, class: 'camera', position: [10 * Math.cos(angle), 2, 10 * Math.sin(angle)],
                   look_at: [0, 0, 0] });
    behaviors.push({ id: `orbit${i}`, block: 'Keyboard Camera Orbit', owner: `Cam${i}`, settings: { Limits: 'FALSE' } });
    on.push(`orbit${i}/On`);
  }
  return JSON.stringify({ frames, objects, behaviors, events: [{ frame: 0, activate: on, keys_down: ['Right Arrow'] }] });
}

// The native player's wall time for a run, from its summary line, in ms.
function nativeMs(text, args) {
  const dir = mkdtempSync(join(tmpdir(), 'hyplay-bench-'));
  try {
    writeFileSync(join(dir, 'scene.json'), text);
    const out = execFileSync(hyplay, ['run', 'scene.json', ...args], { cwd: dir, encoding: 'utf8' });
    return Number(/ in ([0-9.]+) s;/.exec(out)[1]) * 1000;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The tour at 1280x720, its model added to the page's files.
const tour = JSON.parse(readFileSync(join(root, 'examples/tour.json'), 'utf8'));
tour.viewport = [1280, 720];
tour.frames = kTourFrames;
const tourText = JSON.stringify(tour);

execFileSync(join(root, 'web/node_modules/.bin/esbuild'), [join(root, 'bench/web/three-orbit.mjs'), '--bundle',
  '--format=esm', '--log-level=warning', `--outfile=${join(site, 'bench-three.js')}`],
{ stdio: 'inherit', env: { ...process.env, NODE_PATH: join(root, 'web/node_modules') } });
const { server, url } = await serve(site);
const browser = await launch();
const rows = [];
try {
  // Page load to first frame: a new page opening a scene from its URL.
  const basic = readFileSync(join(root, 'examples/basic.json'), 'utf8');
  const loads = [];
  for (let i = 0; i < 3; ++i) {
    const page = await browser.newPage();
    await page.goto(`${url}#scene=${encodeURIComponent(basic)}`);
    loads.push(await page.waitForFunction(() => window.hyplay?.firstFrameAt, { timeout: 60000 }).then((h) => h.jsonValue()));
    await page.close();
  }
  rows.push(['Page load to first frame (basic.json)', `${median(loads).toFixed(0)} ms`, 'goal under 2000 ms']);

  const page = await openPlayer(browser, url);
  // The tour's frame, drawn at 1280x720 (a pixel read at the end waits for the drawing).
  const failed = await loadScene(page, tourText);
  if (failed) throw new Error(failed);
  const webTour = await page.evaluate(async (frames) => {
    const canvas = document.querySelector('canvas');
    const read = () => {
      const gl = canvas.getContext('webgl2');
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    };
    await window.hyplay.play(10);
    read();
    const start = performance.now();
    await window.hyplay.play(frames);
    read();
    return (performance.now() - start) / frames;
  }, kTourFrames - 10);
  const nativeTour = nativeMs(tourText, ['--out', 'frames', '--png-every', String(kTourFrames * 10)]) / kTourFrames;
  rows.push(['Tour frame at 1280x720, drawn (page: SwiftShader; native: llvmpipe)', `${webTour.toFixed(2)} ms`,
             `native ${nativeTour.toFixed(2)} ms: ${(webTour / nativeTour).toFixed(2)}x`]);

  // The orbit frame: kOrbits Keyboard Camera Orbits a frame, not drawn, a
  // camera's share; untraced, then traced (native: --trace to a file).
  const orbit = orbitScene(kOrbits, kOrbitFrames);
  await page.evaluate((text) => window.hyplay.load(text), orbit);
  const webOrbit = (traced) => page.evaluate(async (text, frames, count, on) => {
    window.hyplay.setTracing(on);
    const runs = [];
    for (let i = 0; i < 3; ++i) {
      await window.hyplay.load(text);
      runs.push(window.hyplay.timeUndrawn(frames));
    }
    return (Math.min(...runs) * 1e6) / frames / count;
  }, orbit, kOrbitFrames, kOrbits, traced);
  const nativeOrbit = (args) => (Math.min(...[0, 1, 2].map(() => nativeMs(orbit, args))) * 1e6) / kOrbitFrames / kOrbits;
  const [untraced, traced] = [await webOrbit(false), await webOrbit(true)];
  const [nativeUntraced, nativeTraced] = [nativeOrbit([]), nativeOrbit(['--trace', 'trace.jsonl'])];
  const three = await page.evaluate(async (base) => (await import(`${base}bench-three.js`)).orbitNanoseconds(200000), url);
  rows.push([`Keyboard Camera Orbit frame in a scene of ${kOrbits}, wasm, untraced`, `${untraced.toFixed(0)} ns`,
             `native ${nativeUntraced.toFixed(0)} ns: ${(untraced / nativeUntraced).toFixed(2)}x (goal within 1.5x); ` +
             `three.js OrbitControls in the page ${three.toFixed(0)} ns: three.js / this ${(three / untraced).toFixed(2)}x`]);
  rows.push([`The same, traced`, `${traced.toFixed(0)} ns`,
             `native --trace ${nativeTraced.toFixed(0)} ns: ${(traced / nativeTraced).toFixed(2)}x`]);
  await page.close();
} finally {
  await browser.close();
  server.close();
  rmSync(join(site, 'bench-three.js'), { force: true });
}

// The download: every file the page fetches, gzipped.
const files = readdirSync(site).filter((name) => name !== 'bench-three.js');
const sizes = files.map((name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length);
const total = sizes.reduce((a, b) => a + b, 0);
rows.push(['Download, gzip -9 (' + files.join(', ') + ')', `${(total / 1e6).toFixed(2)} MB`, 'goal under 3 MB']);

console.log('| Measure | Result | Against |\n|---|---|---|');
for (const row of rows) console.log(`| ${row.join(' | ')} |`);
