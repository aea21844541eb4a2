// The page around the player, driven as an author drives it: the graph
// editor and inspector change the running scene, Save and Share keep it
// byte for byte, a bad edit leaves the scene playing, a dropped model draws.
// Run: node --test tests/browser/editor.test.mjs (the site of
// scripts/playground --build in HYPLAY_SITE, else build/web/site).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { clickText, downloaded, drag, nativePlayer, openPage, pickScene, root, screenshot, start, traceOf } from './editor-lib.mjs';

let env;
before(async () => {
  env = await start();
});
after(async () => env?.close());

const cameraScene = `{
  "frames": 40,
  "objects": [
    {"name": "Cam", "class": "camera", "position": [0, 2, -8], "look_at": [0, 0.5, 0]},
    {"name": "Box", "position": [0, 0.5, 0], "size": 1, "color": [0.9, 0.5, 0.2]}
  ],
  "behaviors": [
    {"id": "go", "block": "Set As Active Camera", "owner": "Cam"}
  ],
  "events": [
    {"frame": 2, "activate": "go/In"}
  ]
}
`;

test("the page opens on the tour, each owner's behaviours in a box named after it", async () => {
  const { page, errors } = await openPage(env.browser, env.url);
  // Each owner's behaviours, as `hyplay graph` groups them.
  const expected = {};
  for (const b of JSON.parse(fs.readFileSync(path.join(root, 'examples/tour.json'), 'utf8')).behaviors)
    if (b.owner) (expected[b.owner] ??= []).push(b.id);
  for (const ids of Object.values(expected)) ids.sort();
  // Which behaviours each box holds, once the nodes have their sizes and places.
  const grouped = () => {
    const inside = (outer, inner) => inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
    const nodes = [...document.querySelectorAll('.react-flow__node-behavior')].map((n) => [n.dataset.id, n.getBoundingClientRect()]);
    return JSON.stringify(Object.fromEntries(
      [...document.querySelectorAll('.react-flow__node-owner')].map((box) => {
        const r = box.getBoundingClientRect();
        return [box.querySelector('.owner-name').textContent, nodes.filter(([, b]) => inside(r, b)).map(([id]) => id).sort()];
      }),
    ));
  };
  await page.waitForFunction(`(${grouped})() === ${JSON.stringify(JSON.stringify(expected))}`, { timeout: 10000 }).catch(() => {});
  assert.deepEqual(JSON.parse(await page.evaluate(`(${grouped})()`)), expected);
  await page.evaluate(() => window.hyplay.seek(230));  // replayed, drawn once
  await page.click('.react-flow__node [data-behavior="vertigo"]');
  await page.waitForSelector('.inspector[data-behavior="vertigo"]');
  await screenshot(page, 'tour');

  // A key is set by pressing it, named as scenes name its scan code.
  await page.click('.react-flow__node [data-behavior="orbit"]');
  for (const [field, key, name] of [['Key Rotate Left', 'KeyA', 'A'], ['Key Zoom Out', 'PageDown', 'NEXT']]) {
    await page.click(`.inspector button[aria-label="${field}"]`);
    await page.keyboard.press(key);
    await page.waitForFunction((t) => window.hyplay.scene().includes(t), {}, `"${field}": "${name}"`);
  }

  // A behaviour dragged into another owner's box goes to that owner.
  const head = await (await page.$('.react-flow__node [data-behavior="lens"] .node-head')).boundingBox();
  const crane = await page.evaluate(() => {
    const box = [...document.querySelectorAll('.react-flow__node-owner')].find((b) => b.textContent.startsWith('Crane'));
    const r = box.getBoundingClientRect();
    return { x: r.left + 40, y: r.top + 10 };  // on the box's name, inside it
  });
  await page.mouse.move(head.x + 20, head.y + 8);
  await page.mouse.down();
  await page.mouse.move(crane.x, crane.y, { steps: 8 });
  await page.mouse.up();
  await page.waitForFunction(() => JSON.parse(window.hyplay.scene()).behaviors.find((b) => b.id === 'lens').owner === 'Crane');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a block added while the graph is panned away comes into view', async () => {
  const { page, errors } = await openPage(env.browser, env.url);
  await pickScene(page, 'far.json', cameraScene);
  await page.waitForSelector('[data-behavior="go"]');
  await new Promise((resolve) => setTimeout(resolve, 300));  // the fit on load
  // Drag the empty pane until every node is out of view.
  const pane = await (await page.$('.pane.graph .react-flow')).boundingBox();
  await page.mouse.move(pane.x + 20, pane.y + pane.height - 20);  // the bottom left corner holds no node or control
  await page.mouse.down();
  await page.mouse.move(pane.x + pane.width - 20, pane.y + 20, { steps: 8 });
  await page.mouse.up();
  const inView = (selector) =>
    page.evaluate((sel) => {
      const p = document.querySelector('.pane.graph .react-flow').getBoundingClientRect();
      const r = document.querySelector(sel).getBoundingClientRect();
      return r.left >= p.left && r.top >= p.top && r.right <= p.right && r.bottom <= p.bottom;
    }, selector);
  assert.equal(await inView('.react-flow__node [data-behavior="go"]'), false);

  await clickText(page, 'button', '+ Add block');
  await page.type('.catalogue input', 'fov');
  await page.click('.catalogue-block[data-block="Set FOV"]');
  await page.waitForSelector('[data-behavior="set_fov"]');
  await page.waitForFunction(
    () => {
      const p = document.querySelector('.pane.graph .react-flow').getBoundingClientRect();
      const r = document.querySelector('.react-flow__node [data-behavior="set_fov"]').getBoundingClientRect();
      return r.left >= p.left && r.top >= p.top && r.right <= p.right && r.bottom <= p.bottom;
    },
    { timeout: 3000 },
  ).catch(() => {});
  assert.equal(await inView('.react-flow__node [data-behavior="set_fov"]'), true);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the editor adds a Set FOV, links it and sets its angle; the trace and hyplay run show the new field of view', async () => {
  const { page, downloads, errors } = await openPage(env.browser, env.url);
  await pickScene(page, 'fov.json', cameraScene);
  await page.evaluate(() => window.hyplay.play(1));

  await clickText(page, 'button', '+ Add block');
  await page.type('.catalogue input', 'fov');
  await screenshot(page, 'catalogue');
  await page.click('.catalogue-block[data-block="Set FOV"]');
  await page.waitForSelector('[data-behavior="set_fov"]');
  await drag(page, '[data-behavior="go"] [data-port="out:Out"]', '[data-behavior="set_fov"] [data-port="in:In"]');
  await page.waitForFunction(() => window.hyplay.scene().includes('"to": "set_fov/In"'));

  const degrees = await page.waitForSelector('.inspector input[aria-label="Angle degrees"]');
  await degrees.click();  // a number field selects its text when it takes the focus
  await degrees.type('30');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.hyplay.scene().includes('"Angle": "0:30"'));
  const edited = await page.evaluate(() => window.hyplay.scene());
  assert.deepEqual(JSON.parse(edited).behaviors[1], { id: 'set_fov', block: 'Set FOV', owner: 'Cam', params: { Angle: '0:30' } });

  const trace = await page.evaluate(async () => {
    await window.hyplay.play(6);
    return window.hyplay.trace();
  });
  const fov = traceOf(trace, 'Cam').slice(-6).map((l) => l.fov);  // the edited scene's frames 0 to 5
  assert.ok(Math.abs(fov[0] - (50 * Math.PI) / 180) < 1e-5, `before the link fires: ${fov[0]}`);
  assert.ok(Math.abs(fov.at(-1) - Math.PI / 6) < 1e-5, `after: ${fov.at(-1)}`);
  await page.evaluate(() => window.hyplay.play(14));
  await screenshot(page, 'editor');

  // The saved file plays the same natively.
  const saved = await downloaded(downloads, 'fov.json', () => clickText(page, 'button', 'Save'));
  assert.equal(saved.toString(), edited);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'playground-native-'));
  fs.writeFileSync(path.join(dir, 'fov.json'), saved);
  execFileSync(nativePlayer, ['run', path.join(dir, 'fov.json'), '--frames', '6', '--trace', path.join(dir, 'trace.jsonl')], { stdio: 'pipe' });
  const native = traceOf(fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8'), 'Cam').map((l) => l.fov);
  assert.deepEqual(native.map((f) => f.toFixed(5)), fov.map((f) => f.toFixed(5)));

  // Delete takes the behaviour away with its link.
  await page.click('.react-flow__node [data-behavior="set_fov"]');
  await page.keyboard.press('Delete');
  await page.waitForFunction(() => !window.hyplay.scene().includes('set_fov'));
  assert.deepEqual(JSON.parse(await page.evaluate(() => window.hyplay.scene())).links, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a scene opened and saved without edits is the same bytes, and again after it is opened from the saved file', async () => {
  const { page, downloads } = await openPage(env.browser, env.url);
  // Formatting of its own, a comment, a key order the page would not write.
  const text = `{"comment":"kept as written",\t"objects":[{"class":"camera","name":"Cam"}],\r\n "frames" : 10 ,"behaviors":[{"block":"Set FOV","id":"f","params":{"Angle":"0:40.0"}}]}`;
  await pickScene(page, 'kept.json', text);
  const first = await downloaded(downloads, 'kept.json', () => clickText(page, 'button', 'Save'));
  assert.equal(first.toString('binary'), Buffer.from(text).toString('binary'));
  await pickScene(page, 'kept.json', first.toString());
  const second = await downloaded(downloads, 'kept.json', () => clickText(page, 'button', 'Save'));
  assert.ok(second.equals(first));

  // The trace downloads as the player wrote it.
  await page.evaluate(() => window.hyplay.play(3));
  const trace = await downloaded(downloads, 'kept.trace.jsonl', () => clickText(page, 'button', 'Trace'));
  assert.equal(trace.toString(), await page.evaluate(() => window.hyplay.trace()));

  // A scene a script loads shows in the graph too.
  await page.evaluate((t) => window.hyplay.load(t), cameraScene);
  await page.waitForSelector('.react-flow__node [data-behavior="go"]');
  await page.close();
});

test('a share link opens the same scene, byte for byte', async () => {
  const grab = async (page) =>
    page.evaluateOnNewDocument(() => {
      navigator.clipboard.writeText = async (t) => {
        window.copiedLink = t;
      };
    });
  const { page } = await openPage(env.browser, env.url, { beforeLoad: grab });
  const text = cameraScene.replace('"frames": 40', '"frames": 41, "comment": "shared ✓"');
  await pickScene(page, 'shared-one.json', text);
  await clickText(page, 'button', 'Share');
  const link = await (await page.waitForFunction(() => window.copiedLink)).jsonValue();
  assert.match(link, /#scene=[A-Za-z0-9_-]+$/);
  await page.close();

  const { page: opened } = await openPage(env.browser, link);
  await opened.waitForFunction((t) => window.hyplay.scene() === t, { timeout: 20000 }, text);
  await opened.waitForSelector('[data-behavior="go"]');
  await opened.close();
});

test('a bad edit shows the one-line message and the scene plays on; a refused value changes nothing', async () => {
  const { page } = await openPage(env.browser, env.url);
  const text = cameraScene
    .replace('"owner": "Cam"}', '"owner": "Cam"},\n    {"id": "again", "block": "Set As Active Camera", "owner": "Cam"}')
    .replace('"events"', '"links": [{"from": "go/Out", "to": "again/In", "delay": 5}],\n  "events"');
  await pickScene(page, 'bad.json', text);
  await page.evaluate(() => window.hyplay.play(3));

  // The host takes delays up to 1,000,000 frames.
  const delay = await page.waitForSelector('input[data-link="go/Out>again/In"]');
  await delay.click();
  await delay.type('2000000');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.message.error');
  // The player's line, then the page's note that the edit was not applied.
  const line = await page.evaluate(() => document.querySelector('.message.error').firstChild.textContent);
  assert.match(line, /^scene\.json: links\[0\]\.delay: /);
  assert.ok(!line.includes('\n'));
  const after = await page.evaluate(async () => {
    const before = window.hyplay.state().frame;
    await window.hyplay.play(2);
    return { frames: window.hyplay.state().frame - before, scene: window.hyplay.scene() };
  });
  assert.equal(after.frames, 2);
  assert.equal(after.scene, text);
  await screenshot(page, 'error');

  // A value the host's parser refuses shows its message under the field.
  await page.click('[data-behavior="go"]');
  await clickText(page, 'button', '+ Add block');
  await page.type('.catalogue input', 'clipping');
  await page.click('.catalogue-block[data-block="Set Clipping Planes"]');
  const near = await page.waitForSelector('.inspector input[aria-label="Near Clip"]');
  const scene = await page.evaluate(() => window.hyplay.scene());
  await near.type('abc');
  await page.keyboard.press('Enter');
  const fieldError = await (await page.waitForSelector('.field-error')).evaluate((e) => e.textContent);
  const host = await page.evaluate(() => window.hyplay.checkValue('Float', 'abc'));
  assert.equal(fieldError, host.message);
  assert.equal(await page.evaluate(() => window.hyplay.scene()), scene);

  // Mended, the edit applies; an object is picked from the scene's objects.
  const mend = await page.waitForSelector('input[data-link="go/Out>again/In"]');
  await mend.click();
  await mend.type('5');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.hyplay.scene().includes('"Near Clip"') === false && !document.querySelector('.message.error'));
  await clickText(page, 'button', '+ Add block');
  await page.type('.catalogue input', 'vertigo');
  await page.click('.catalogue-block[data-block="Vertigo"]');
  await page.waitForSelector('.inspector select[aria-label="Focal Point"]');
  await page.select('.inspector select[aria-label="Focal Point"]', 'Box');
  await page.waitForFunction(() => window.hyplay.scene().includes('"Focal Point": "Box"'));
  await page.close();
});

test('a glTF model dropped on the page is drawn', async () => {
  const { page } = await openPage(env.browser, env.url);
  const scene = `{"frames": 10, "ground": "none", "viewport": [320, 180],
 "objects": [{"name": "Cam", "class": "camera", "position": [0, 0, -3], "look_at": [0, 0, 0]}]}`;
  await pickScene(page, 'empty.json', scene);
  const centre = () =>
    page.evaluate(async () => {
      await window.hyplay.play(1);
      const canvas = document.querySelector('canvas');
      const gl = canvas.getContext('webgl2');
      const pixel = new Uint8Array(4);
      gl.readPixels(canvas.width >> 1, canvas.height >> 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      return [...pixel];
    });
  const sky = await centre();
  const glb = fs.readFileSync('/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb').toString('base64');
  await page.evaluate((bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], 'BoxTextured.glb'));
    const target = document.querySelector('.app');
    for (const type of ['dragenter', 'dragover', 'drop'])
      target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
  }, glb);
  await page.waitForFunction(() => window.hyplay.scene().includes('"model": "BoxTextured.glb"'), { timeout: 20000 });
  const model = await centre();
  const difference = model.slice(0, 3).reduce((sum, v, k) => sum + Math.abs(v - sky[k]), 0);
  assert.ok(difference > 60, `the centre went from ${sky} to ${model}`);
  await page.close();
});
