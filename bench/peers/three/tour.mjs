// The tour (examples/tour.json) drawn by three.js 0.170 in Chromium, headless
// on the CPU (SwiftShader), along the camera path of our own run: each
// frame's view (position, axes, field of view) is read from that run's trace.
// The same boxes, the tour's glTF model, a sky gradient, a fading grid, a key
// light with a 2048-texel shadow map drawn once, a hemisphere fill, 4x
// multisampling, tone mapping, sRGB output, and the colour filter's overlay
// on the frames it is on. Prints one JSON line: the frames a second of the
// best of `runs` runs drawing alone, and of writing a PNG of every frame with
// canvas.toBlob, with the PNGs' mean size.
//   node tour.mjs TOUR.json TRACE.jsonl WxH [runs] [one.png]
// (with one.png, the PNG of the tour's frame 300 is written there, to look at.)
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const [tourPath, tracePath, size, runsText, keepPath] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const runs = Number(runsText ?? 3);
const here = dirname(fileURLToPath(import.meta.url));
const tourJson = JSON.parse(readFileSync(tourPath, 'utf8'));

// The views of our run, with the active camera's clipping planes, and the
// frames the colour filter ran (it draws its overlay on those).
const frames = [];
const near = new Map(), far = new Map(), filtered = new Set();
for (const line of readFileSync(tracePath, 'utf8').split('\n')) {
  if (!line) continue;
  const entry = JSON.parse(line);
  if (entry.class && entry.class.includes('camera')) {
    near.set(entry.object, entry.near);
    far.set(entry.object, entry.far);
  } else if (entry.behavior === 'filter' && 'result' in entry) {
    filtered.add(entry.frame);
  } else if ('view' in entry && entry.view) {
    frames.push({ ...entry.view, frame: entry.frame });
  } else if ('active_camera' in entry && frames.length && frames.at(-1).frame === entry.frame) {
    Object.assign(frames.at(-1), {
      near: near.get(entry.active_camera) ?? 0.1, far: far.get(entry.active_camera) ?? 200,
      filter: filtered.has(entry.frame),
    });
  }
}

const models = [];
const files = new Map([
  ['/', join(here, 'tour.html')],
  ['/three/build/three.module.js', join(here, 'node_modules/three/build/three.module.js')],
  ['/three/build/three.core.js', join(here, 'node_modules/three/build/three.core.js')],
]);
// World positions: the tour's objects are only moved by their parents, never turned.
const placed = new Map();
const worldOf = (object) => {
  const own = object.position ?? [0, 0, 0];
  const parent = object.parent && placed.get(object.parent);
  return parent ? own.map((v, i) => v + parent[i]) : own;
};
const boxes = [];
for (const object of tourJson.objects) {
  placed.set(object.name, worldOf(object));
  if (object.model) {
    const url = `/model${models.length}.glb`;
    files.set(url, object.model);
    models.push({ url, position: placed.get(object.name), scale: object.scale ?? 1 });
  } else if (object.size) {
    boxes.push({ position: placed.get(object.name), size: object.size, color: object.color ?? [0.8, 0.8, 0.8] });
  }
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.glb': 'model/gltf-binary' };
const server = createServer((request, response) => {
  const path = request.url.split('?')[0];
  let file = files.get(path);
  if (!file && path.startsWith('/three/examples/')) file = join(here, 'node_modules', path);
  try {
    const body = readFileSync(file);
    response.writeHead(200, { 'Content-Type': types[path.slice(path.lastIndexOf('.'))] ?? 'text/html' });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    `--window-size=${width},${height}`],
});
try {
  const page = await browser.newPage();
  page.on('pageerror', (error) => { throw error; });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => typeof window.Setup === 'function');
  await page.evaluate((t) => window.Setup(t), { width, height, boxes, models, frames });
  // A warm-up run of each, then the best of `runs`: the machine is shared.
  const best = async (png) => {
    let ms = Infinity, bytes = 0, renderer = '';
    await page.evaluate((p) => window.Run(p, 6, -1), png);
    for (let r = 0; r < runs; ++r) {
      const run = await page.evaluate((p) => window.Run(p, 6, -1), png);
      if (run.ms < ms) ({ ms, bytes, renderer } = run);
    }
    return { fps: frames.length / (ms / 1000), bytes, renderer };
  };
  if (keepPath) {
    const one = await page.evaluate((i) => window.Run(true, 6, i), frames.findIndex((f) => f.frame === 300));
    writeFileSync(keepPath, Buffer.from(one.kept));
  }
  if (runs > 0) {
  const drawing = await best(false);
  const pngs = await best(true);
  console.log(JSON.stringify({
    frames: frames.length, width, height, drawing_fps: drawing.fps, png_fps: pngs.fps,
    png_mean_bytes: pngs.bytes / frames.length, renderer: drawing.renderer,
    chromium: (await browser.version()),
  }));
  }
} finally {
  await browser.close();
  server.close();
}
