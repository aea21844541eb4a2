// What the browser tests share: the built playground served on a free port,
// one headless Chromium, the native player for the traces to compare with,
// and helpers to read the page's pictures.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before } from 'node:test';

import { launch, openPlayer } from './browser.mjs';
import { serve } from './server.mjs';

export const kRoot = resolve(new URL('../..', import.meta.url).pathname);
export const kSite = process.env.HYPLAY_SITE ?? join(kRoot, 'build/web/site');
export const kHyplay = process.env.HYPLAY_NATIVE ?? join(kRoot, 'build/release/bin/hyplay');

export function example(name) { return join(kRoot, 'examples', name); }

// One server and one browser for a test file; a fresh page for each use.
export function usePlayground() {
  const shared = {};
  before(async () => {
    Object.assign(shared, await serve(kSite));
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return {
    async page() {
      const errors = [];
      const page = await openPlayer(shared.browser, shared.url, (line) => errors.push(line));
      page.errors = errors;
      return page;
    },
  };
}

// Runs the native player in a directory of its own holding the scene as
// scene.json (so messages name it as the page does); {status, out, err, dir}.
// The directory is removed unless keep is set.
export function runNative(sceneText, args, { keep = false, files = {} } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'hyplay-web-'));
  writeFileSync(join(dir, 'scene.json'), sceneText);
  for (const [to, from] of Object.entries(files)) {
    if (to.startsWith('/')) continue;  // read where it is
    execFileSync('mkdir', ['-p', join(dir, to, '..')]);
    copyFileSync(from, join(dir, to));
  }
  let result;
  try {
    const out = execFileSync(kHyplay, ['run', 'scene.json', ...args], { cwd: dir, encoding: 'utf8', stdio: 'pipe' });
    result = { status: 0, out, err: '', dir };
  } catch (error) {
    result = { status: error.status, out: error.stdout ?? '', err: error.stderr ?? '', dir };
  }
  result.read = (name) => readFileSync(join(dir, name));
  if (!keep) rmSync(dir, { recursive: true, force: true });
  return result;
}

// The native trace of the scene (its own frame count).
export function nativeTrace(sceneText, files) {
  const run = runNative(sceneText, ['--trace', 'trace.jsonl'], { keep: true, files });
  if (run.status !== 0) throw new Error(`hyplay run failed: ${run.err}`);
  const trace = run.read('trace.jsonl').toString();
  rmSync(run.dir, { recursive: true, force: true });
  return trace;
}

// The canvas's pixels, top row first: {width, height, data: [r, g, b, a, ...]}.
export function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const image = context.getImageData(0, 0, copy.width, copy.height);
    return { width: image.width, height: image.height, data: Array.from(image.data) };
  });
}

// A PNG's pixels, decoded by the page.
export function pngPixels(page, bytes) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const copy = document.createElement('canvas');
    copy.width = image.width;
    copy.height = image.height;
    const context = copy.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height);
    return { width: data.width, height: data.height, data: Array.from(data.data) };
  }, Buffer.from(bytes).toString('base64'));
}

export function pixelAt(image, x, y) {
  const i = (y * image.width + x) * 4;
  return image.data.slice(i, i + 3);
}

export function meanColour(image) {
  const sum = [0, 0, 0];
  for (let i = 0; i < image.data.length; i += 4) for (let c = 0; c < 3; ++c) sum[c] += image.data[i + c];
  const count = image.data.length / 4;
  return sum.map((s) => s / count);
}

// Two traces line by line: the same lines with the same keys; numbers
// within tolerance, everything else (outputs, results, the active camera) exactly.
export function compareTraces(got, want, tolerance = 1e-5) {
  const a = got.trimEnd().split('\n'), b = want.trimEnd().split('\n');
  if (a.length !== b.length) return `${a.length} lines, the native trace has ${b.length}`;
  const same = (x, y, where) => {
    if (typeof x === 'number' && typeof y === 'number')
      return Math.abs(x - y) <= tolerance ? null : `${where}: ${x}, natively ${y}`;
    if (Array.isArray(x) || (x && typeof x === 'object')) {
      if (typeof y !== 'object' || y === null || Array.isArray(x) !== Array.isArray(y)) return `${where}: differs`;
      const keys = Object.keys(x);
      if (keys.join() !== Object.keys(y).join()) return `${where}: keys ${keys}, natively ${Object.keys(y)}`;
      for (const k of keys) { const d = same(x[k], y[k], `${where}.${k}`); if (d) return d; }
      return null;
    }
    return x === y ? null : `${where}: ${JSON.stringify(x)}, natively ${JSON.stringify(y)}`;
  };
  for (let i = 0; i < a.length; ++i) {
    const d = same(JSON.parse(a[i]), JSON.parse(b[i]), `line ${i + 1}`);
    if (d) return `${d}\n  page:   ${a[i]}\n  native: ${b[i]}`;
  }
  return null;
}

// The files a scene's models need, {path as the scene names it: file on disk}:
// each model, and a .gltf's buffers and images that are files.
export function modelFiles(sceneText, sceneDir = join(kRoot, 'examples')) {
  const files = {};
  for (const object of JSON.parse(sceneText).objects ?? []) {
    if (!object.model) continue;
    const disk = object.model.startsWith('/') ? object.model : join(sceneDir, object.model);
    files[object.model] = disk;
    if (!object.model.endsWith('.gltf')) continue;
    const gltf = JSON.parse(readFileSync(disk, 'utf8'));
    const dir = object.model.includes('/') ? object.model.slice(0, object.model.lastIndexOf('/') + 1) : '';
    for (const { uri } of [...(gltf.buffers ?? []), ...(gltf.images ?? [])])
      if (uri && !uri.startsWith('data:')) files[dir + uri] = join(disk, '..', uri);
  }
  return files;
}

// Loads the scene into the page after adding its model files.
export async function loadScene(page, sceneText, files = modelFiles(sceneText)) {
  for (const [path, disk] of Object.entries(files)) {
    const bytes = Array.from(readFileSync(disk));
    await page.evaluate((p, b) => window.hyplay.addFile(p, new Uint8Array(b)), path, bytes);
  }
  return page.evaluate(async (text) => {
    try {
      await window.hyplay.load(text);
      return null;
    } catch (error) {
      return error.message;
    }
  }, sceneText);
}
