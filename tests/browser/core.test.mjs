// The player core in the page against the native player: traces, pictures,
// the saved scene, input, a bad scene and an added model.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { describe, it } from 'node:test';

import {
  canvasPixels, compareTraces, example, kHyplay, kRoot, loadScene, meanColour, modelFiles, nativeTrace, pixelAt, pngPixels,
  runNative, usePlayground,
} from './fixture.mjs';

const playground = usePlayground();
const kExamples = readdirSync(`${kRoot}/examples`).filter((name) => name.endsWith('.json')).sort();

const play = (page, frames) => page.evaluate((n) => window.hyplay.play(n), frames);
const trace = (page) => page.evaluate(() => window.hyplay.trace());
const state = (page) => page.evaluate(() => window.hyplay.state());

describe('examples', () => {
  for (const name of kExamples) {
    it(`${name} plays its frames with the native player's trace`, async () => {
      const text = readFileSync(example(name), 'utf8');
      const files = modelFiles(text);
      const want = nativeTrace(text, files);
      const page = await playground.page();
      assert.equal(await loadScene(page, text, files), null);
      await play(page, (await state(page)).frames);
      const difference = compareTraces(await trace(page), want);
      assert.equal(difference, null, difference);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

describe('pictures', () => {
  // fx.json tints its camera red (the filter's default, added) from frame 0
  // and blends blue over it (Hard Light) from frame 50.
  it("draws the colour filter's colour as the native player does", async () => {
    const text = readFileSync(example('fx.json'), 'utf8');
    const native = runNative(text, ['--frames', '11', '--out', 'frames', '--png-every', '10'], { keep: true });
    assert.equal(native.status, 0, native.err);
    const page = await playground.page();
    assert.equal(await loadScene(page, text), null);
    await play(page, 11);
    const got = await canvasPixels(page);
    const want = await pngPixels(page, native.read('frames/frame_000010.png'));
    assert.deepEqual([got.width, got.height], [want.width, want.height]);
    const [gotMean, wantMean] = [meanColour(got), meanColour(want)];
    for (let c = 0; c < 3; ++c) assert.ok(Math.abs(gotMean[c] - wantMean[c]) < 3, `mean ${gotMean} vs ${wantMean}`);
    // The sky's pixel at the top left, red added.
    const [pixel, wanted] = [pixelAt(got, 4, 4), pixelAt(want, 4, 4)];
    for (let c = 0; c < 3; ++c) assert.ok(Math.abs(pixel[c] - wanted[c]) <= 3, `pixel ${pixel} vs ${wanted}`);
    assert.ok(pixel[0] > pixel[1] + 20 && pixel[0] > pixel[2] + 10, `red over the sky: ${pixel}`);
    await page.close();
  });

  it('draws a model added as a file', async () => {
    const base = JSON.parse(readFileSync(example('basic.json'), 'utf8'));
    base.objects.push({ name: 'Signpost', class: 'entity', position: [0, 0, 0], model: 'models/added.gltf', scale: 3 });
    const withModel = JSON.stringify(base);
    const page = await playground.page();
    // Not there yet: the load names the file.
    assert.match(await loadScene(page, withModel, {}), /models\/added\.gltf/);
    base.objects.pop();
    assert.equal(await loadScene(page, JSON.stringify(base), {}), null);
    await play(page, 1);
    const empty = await canvasPixels(page);
    const signpost = `${kRoot}/examples/models/signpost.gltf`;
    const files = { 'models/added.gltf': signpost };
    for (const [path, disk] of Object.entries(modelFiles(readFileSync(example('model.json'), 'utf8'))))
      if (path !== 'models/signpost.gltf') files[path] = disk;
    assert.equal(await loadScene(page, withModel, files), null);
    await play(page, 1);
    const drawn = await canvasPixels(page);
    let changed = 0;
    for (let i = 0; i < drawn.data.length; i += 4)
      if (Math.abs(drawn.data[i] - empty.data[i]) + Math.abs(drawn.data[i + 1] - empty.data[i + 1]) > 30) ++changed;
    assert.ok(changed > 500, `${changed} pixels changed`);
    await page.close();
  });
});

describe('the scene', () => {
  it('saves the text it loaded byte for byte, which plays the same again', async () => {
    const text = readFileSync(example('rigs.json'), 'utf8');
    const page = await playground.page();
    assert.equal(await loadScene(page, text), null);
    await play(page, 40);
    const first = await trace(page);
    const saved = await page.evaluate(() => window.hyplay.scene());
    assert.equal(Buffer.compare(Buffer.from(saved), Buffer.from(text)), 0);
    assert.equal(await loadScene(page, saved), null);
    await play(page, 40);
    assert.equal(await trace(page), first);
    await page.close();
  });

  it("rejects a bad scene with the native player's message, shows it and plays on", async () => {
    const good = readFileSync(example('basic.json'), 'utf8');
    const bad = JSON.stringify({ objects: [{ name: 'Cam', class: 'camera', fov: 'wide' }] });
    const native = runNative(bad, []);
    assert.equal(native.status, 2);
    const message = native.err.trim().replace(/^hyplay: /, '');
    const page = await playground.page();
    assert.equal(await loadScene(page, good), null);
    await play(page, 3);
    assert.equal(await loadScene(page, bad), message);
    // Shown in the page, wherever the page puts it.
    await page.waitForFunction((m) => document.body.innerText.includes(m), { timeout: 5000 }, message);
    // The running scene stays, and goes on.
    await play(page, 2);
    assert.equal((await state(page)).frame, 5);
    await page.close();
  });
});

describe('input', () => {
  // movement.json without its input events; the page's keys, mouse, wheel
  // and gamepad give them instead, at the frames the native run's events do.
  it('orbits the cameras with keys, the mouse, the wheel and a gamepad as the native player does', async () => {
    const scene = JSON.parse(readFileSync(example('movement.json'), 'utf8'));
    scene.events = scene.events.filter((e) => e.activate);
    scene.frames = 40;
    // The stick's zoom on the left shoulder: the native window's button 9, the Gamepad API's 4.
    const stick = scene.behaviors.find((b) => b.id === 'stick');
    stick.settings = { ...stick.settings, 'Zoom In Button': '9' };
    const bare = JSON.stringify(scene);
    scene.events.push({ frame: 5, keys_down: ['Right Arrow'] }, { frame: 7, mouse: [12, 0, 0] },
                      { frame: 9, joystick: { index: 0, axes: [0.5, 0, 0] } }, { frame: 12, mouse: [0, 0, 120] },
                      { frame: 29, joystick: { index: 0, axes: [0, 0, 0] } }, { frame: 30, keys_up: ['Right Arrow'] },
                      { frame: 32, joystick: { index: 0, axes: [0, 0, 0], buttons: [9] } },
                      { frame: 36, joystick: { index: 0, axes: [0, 0, 0], buttons: [] } });
    const want = nativeTrace(JSON.stringify(scene));
    const page = await playground.page();
    assert.equal(await loadScene(page, bare), null);
    const box = await (await page.$('canvas')).boundingBox();
    const gamepad = (x, pressed = []) => page.evaluate((axis, down) => {
      const buttons = Array.from({ length: 17 }, (_, i) => ({ pressed: down.includes(i), value: down.includes(i) ? 1 : 0 }));
      navigator.getGamepads = () => [{ mapping: 'standard', axes: [axis, 0], buttons }];
    }, x, pressed);
    await page.focus('canvas');
    await play(page, 5);
    await page.keyboard.down('ArrowRight');
    await play(page, 2);
    await page.mouse.move(box.x + 100, box.y + 100);
    await page.mouse.down();
    await page.mouse.move(box.x + 112, box.y + 100);
    await play(page, 1);
    await page.mouse.up();
    await play(page, 1);
    await gamepad(0.5);
    await play(page, 3);
    await page.mouse.move(box.x + 112, box.y + 100);
    await page.mouse.wheel({ deltaY: -100 });
    await play(page, 17);
    await gamepad(0);
    await play(page, 1);
    await page.keyboard.up('ArrowRight');
    await play(page, 2);
    await gamepad(0, [4]);
    await play(page, 4);
    await gamepad(0);
    await play(page, 4);
    const difference = compareTraces(await trace(page), want);
    assert.equal(difference, null, difference);
    // And the input moved them: without it the cameras stay.
    assert.notEqual(compareTraces(await trace(page), nativeTrace(bare)), null);
    await page.close();
  });

  it('plays in real time while not paused', async () => {
    const page = await playground.page();
    assert.equal(await loadScene(page, readFileSync(example('basic.json'), 'utf8')), null);
    await page.evaluate(() => window.hyplay.resume());
    await page.waitForFunction(() => window.hyplay.state().frame >= 5, { timeout: 10000 });
    const paused = await page.evaluate(async () => {
      window.hyplay.pause();
      const frame = window.hyplay.state().frame;
      await new Promise((r) => setTimeout(r, 200));
      return [frame, window.hyplay.state().frame];
    });
    assert.equal(paused[1], paused[0]);
    await page.close();
  });
});

describe('the host in the page', () => {
  it("lists the blocks as hyplay blocks --format json does", async () => {
    const want = JSON.parse(execFileSync(kHyplay, ['blocks', '--format', 'json'], { encoding: 'utf8' }));
    const page = await playground.page();
    assert.equal(await loadScene(page, readFileSync(example('basic.json'), 'utf8')), null);
    assert.deepEqual(await page.evaluate(() => window.hyplay.blocks()), want);
    await page.close();
  });

  // The host's own parsers: numbers come back in their shortest form, as
  // natively; a bad value has the message a scene load gives for it.
  it("checks values with the host's parsers", async () => {
    const page = await playground.page();
    assert.equal(await loadScene(page, readFileSync(example('basic.json'), 'utf8')), null);
    const check = (type, text) => page.evaluate((t, v) => window.hyplay.checkValue(t, v), type, text);
    const cases = [
      // std::to_chars's texts, as the native host writes them.
      ['Float', '1.50', '1.5'], ['Float', '1e10', '1e+10'], ['Float', '100', '100'], ['Float', '0.0001', '1e-04'],
      ['Float', '0.001', '0.001'], ['Float', '1e-5', '1e-05'], ['Float', '-0.1', '-0.1'],
      ['Float', '3.4028235e38', '3.4028235e+38'], ['Float', '123456789', '123456792'], ['Float', '1e-45', '1e-45'],
      ['Integer', '42', '42'], ['Boolean', 'TRUE', 'TRUE'], ['Vector', '1,2.5,-3', '1,2.5,-3'],
    ];
    for (const [type, text, formatted] of cases)
      assert.deepEqual(await check(type, text), { ok: true, text: formatted }, `${type} "${text}"`);
    // Orthographic Zoom's Zoom is a Float, Vertigo's Number of Frames an Integer.
    const owners = { Float: ['Orthographic Zoom', 'Zoom'], Integer: ['Vertigo', 'Number of Frames'] };
    for (const [type, text] of [['Float', 'abc'], ['Float', '0x10'], ['Float', '1e99'], ['Integer', '1.5']]) {
      const got = await check(type, text);
      assert.equal(got.ok, false, `${type} "${text}"`);
      const [block, parameter] = owners[type];
      const scene = JSON.parse(readFileSync(example('basic.json'), 'utf8'));
      scene.behaviors = [{ id: 'v', block, owner: 'Cam', params: { [parameter]: text } }];
      scene.links = [];
      scene.events = [];
      const native = runNative(JSON.stringify(scene), []);
      assert.equal(native.status, 2, native.err);
      assert.ok(native.err.includes(got.message), `"${got.message}" is not in the native message ${native.err}`);
    }
    assert.equal((await check('No Such Type', '1')).ok, false);
    await page.close();
  });

  // The host's loader reads a file in the module directory before it opens
  // it, and refuses one that is not a whole side module.
  it('refuses a module that is not a side module', async () => {
    const header = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];
    const cases = [
      [[...header, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00], 'it is not a side module (no dynamic-linking section)'],
      [header.slice(0, 6), 'the file is cut short (6 bytes): its header is incomplete'],
      [[...header.slice(0, 4), 0x02, 0x00, 0x00, 0x00], 'it is WebAssembly of another version'],
    ];
    for (const [bytes, why] of cases) {
      const page = await playground.page();
      await page.evaluate((b) => window.hyplay.addFile('/modules/plain.wasm', new Uint8Array(b)), bytes);
      assert.equal(await loadScene(page, readFileSync(example('basic.json'), 'utf8')),
                   `/modules/plain.wasm: cannot load the plug-in: ${why}`);
      await page.close();
    }
  });
});
