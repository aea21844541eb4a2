// The director's view and the guides in the page against the native
// player's `--view director` and `--guides` pictures of the same frame.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';

import { canvasPixels, example, loadScene, pixelAt, pngPixels, runNative, usePlayground } from './fixture.mjs';

const playground = usePlayground();
const kFrames = 11;  // frame 10 is compared

const play = (page, frames) => page.evaluate((n) => window.hyplay.play(n), frames);

// The live camera's colour (amber), as the frusta and the inset's frame draw it.
const isAmber = ([r, g, b]) => r > 200 && g > 140 && g < 235 && b < 100;

// The native picture of frame 10 with the given overlay flags.
async function nativeFrame(page, text, flags) {
  const run = runNative(text, ['--frames', String(kFrames), '--out', 'frames', '--png-every', '10', ...flags],
    { keep: true });
  assert.equal(run.status, 0, run.err);
  return pngPixels(page, run.read('frames/frame_000010.png'));
}

// The page's picture of frame 10, after calling set(hyplay) at frame 0.
async function pageFrame(page, text, set) {
  assert.equal(await loadScene(page, text), null);
  await page.evaluate(set);
  await play(page, kFrames);
  return canvasPixels(page);
}

// Where the inset lies, as the director's view places it: the top-right
// corner, 30 % of the width, the live picture's shape (here the whole frame).
function insetOf(width, height) {
  const margin = Math.round(Math.max(4, 0.02 * height));
  const border = Math.max(2, Math.round(height / 240));
  const w = Math.round(0.3 * width);
  const h = Math.round((w * height) / width);
  return { left: width - margin - w, right: width - margin, top: margin, bottom: margin + h, border };
}

// The amber pixels outside the inset, as "x,y".
function amberOutsideInset(image) {
  const inset = insetOf(image.width, image.height);
  const found = new Set();
  for (let y = 0; y < image.height; ++y) {
    for (let x = 0; x < image.width; ++x) {
      const inInset = x >= inset.left - inset.border - 2 && y <= inset.bottom + inset.border + 2;
      if (!inInset && isAmber(pixelAt(image, x, y))) found.add(`${x},${y}`);
    }
  }
  return found;
}

// The share of a's pixels that have one of b's within a pixel.
function nearShare(a, b) {
  let near = 0;
  for (const key of a) {
    const [x, y] = key.split(',').map(Number);
    let hit = false;
    for (let dy = -1; dy <= 1 && !hit; ++dy) for (let dx = -1; dx <= 1 && !hit; ++dx) hit = b.has(`${x + dx},${y + dy}`);
    if (hit) ++near;
  }
  return a.size ? near / a.size : 0;
}

describe("the director's view", () => {
  it("draws the live camera's frustum and the inset frame where the native player does", async () => {
    const text = readFileSync(example('basic.json'), 'utf8');
    const page = await playground.page();
    const want = await nativeFrame(page, text, ['--view', 'director']);
    const got = await pageFrame(page, text, () => window.hyplay.setView('director'));
    assert.deepEqual([got.width, got.height], [want.width, want.height]);

    // The inset's frame: amber on its top and left edges, in both.
    const inset = insetOf(got.width, got.height);
    const edges = [
      [Math.round((inset.left + inset.right) / 2), inset.top - Math.ceil(inset.border / 2)],
      [inset.left - Math.ceil(inset.border / 2), Math.round((inset.top + inset.bottom) / 2)],
    ];
    for (const [x, y] of edges) {
      assert.ok(isAmber(pixelAt(want, x, y)), `native frame at ${x},${y}: ${pixelAt(want, x, y)}`);
      assert.ok(isAmber(pixelAt(got, x, y)), `page frame at ${x},${y}: ${pixelAt(got, x, y)}`);
    }
    // The live camera's frustum in the overview: the same amber lines.
    const [gotAmber, wantAmber] = [amberOutsideInset(got), amberOutsideInset(want)];
    assert.ok(wantAmber.size > 100, `native frustum pixels: ${wantAmber.size}`);
    assert.ok(nearShare(wantAmber, gotAmber) > 0.8 && nearShare(gotAmber, wantAmber) > 0.8,
      `frustum pixels: page ${gotAmber.size}, native ${wantAmber.size}, shared ${nearShare(wantAmber, gotAmber)}`);

    // Back to the live view: the paused picture shows without the overlay at once.
    await page.evaluate(() => window.hyplay.setView('live'));
    const live = await canvasPixels(page);
    assert.ok(!isAmber(pixelAt(live, ...edges[0])), `live view at the frame: ${pixelAt(live, ...edges[0])}`);
    const liveAmber = amberOutsideInset(live);
    assert.ok(nearShare(wantAmber, liveAmber) < 0.2, `the frustum stayed: ${nearShare(wantAmber, liveAmber)}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it('turns its overview with a drag and leaves the scene alone', async () => {
    const text = readFileSync(example('basic.json'), 'utf8');
    const page = await playground.page();
    const before = await pageFrame(page, text, () => window.hyplay.setView('director'));
    const camera = await page.evaluate(() => window.hyplay.state().camera);
    const box = await (await page.$('canvas')).boundingBox();
    await page.mouse.move(box.x + box.width / 3, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 3 + 120, box.y + box.height / 2, { steps: 6 });
    await page.mouse.up();
    const after = await canvasPixels(page);
    const [a, b] = [amberOutsideInset(before), amberOutsideInset(after)];
    assert.ok(nearShare(a, b) < 0.5, `the overview did not turn: ${nearShare(a, b)} of its frustum stayed`);
    await play(page, 1);
    const next = await page.evaluate(() => window.hyplay.state().camera);
    assert.deepEqual(next.forward, camera.forward, 'the drag reached the scene');
    await page.close();
  });
});

describe("the page's toggles", () => {
  it("show the director's view, and keep it through a scene loaded again", async () => {
    const text = readFileSync(example('basic.json'), 'utf8');
    const page = await playground.page();
    assert.equal(await loadScene(page, text), null);
    await play(page, 1);
    const toggle = await page.evaluateHandle(() =>
      [...document.querySelectorAll('label')].find((l) => l.textContent.includes("Director's view")).querySelector('input'));
    await toggle.click();
    const { width, height } = await canvasPixels(page);
    const inset = insetOf(width, height);
    const edge = [Math.round((inset.left + inset.right) / 2), inset.top - Math.ceil(inset.border / 2)];
    assert.ok(isAmber(pixelAt(await canvasPixels(page), ...edge)), 'the paused picture shows the view at once');
    // A scene loaded again (an edit) is drawn with the same view.
    assert.equal(await loadScene(page, text), null);
    await play(page, 3);
    assert.ok(isAmber(pixelAt(await canvasPixels(page), ...edge)), 'the view after loading again');
    // Turned on right after a load, before the new scene's first frame, the
    // guides are not drawn over the picture of the scene before.
    assert.equal(await loadScene(page, text), null);
    const stale = await canvasPixels(page);
    await page.evaluate(() => window.hyplay.setGuides(true));
    assert.deepEqual((await canvasPixels(page)).data, stale.data, 'the guides were drawn over the last scene');
    await play(page, 1);
    assert.notDeepEqual((await canvasPixels(page)).data, stale.data, 'the next frame shows the guides');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('the guides', () => {
  it('draw the thirds lines as the native player does', async () => {
    const text = readFileSync(example('basic.json'), 'utf8');
    const page = await playground.page();
    const want = await nativeFrame(page, text, ['--guides']);
    const plain = await nativeFrame(page, text, []);
    const got = await pageFrame(page, text, () => window.hyplay.setGuides(true));
    const { width, height } = got;
    // Down the first third's column and along the first third's row.
    const column = Math.round(width / 3 - 0.5), row = Math.round(height / 3 - 0.5);
    const line = [];
    for (let y = 0; y < height; y += 7) line.push([column, y]);
    for (let x = 0; x < width; x += 7) line.push([x, row]);
    let brighter = 0, apart = 0;
    for (const [x, y] of line) {
      const [g, w, p] = [pixelAt(got, x, y), pixelAt(want, x, y), pixelAt(plain, x, y)];
      for (let c = 0; c < 3; ++c) apart = Math.max(apart, Math.abs(g[c] - w[c]));
      if (g[0] + g[1] + g[2] > p[0] + p[1] + p[2] + 60) ++brighter;
    }
    assert.ok(apart <= 6, `the page's thirds differ from the native ones by ${apart}`);
    assert.ok(brighter > 0.9 * line.length, `${brighter} of ${line.length} pixels on the thirds lightened`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
