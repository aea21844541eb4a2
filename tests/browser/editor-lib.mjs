// What the editor's browser tests share beyond browser.mjs: the built site
// served, a page with its downloads caught in a folder, files given to the
// page's pickers, screenshots for docs/playground.md.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './browser.mjs';
import { serve } from './server.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const nativePlayer = process.env.HYPLAY_NATIVE ?? path.join(root, 'build/release/bin/hyplay');

// The site scripts/playground --build wrote (HYPLAY_SITE, else build/web/site), served, and a browser.
export async function start() {
  const site = process.env.HYPLAY_SITE ?? path.join(root, 'build/web/site');
  if (!fs.existsSync(path.join(site, 'hyplay-core.wasm'))) throw new Error(`${site}: no playground built there (scripts/playground --build DIR)`);
  const { server, url } = await serve(site);
  const browser = await launch({ width: 1280, height: 720 });
  return { url, browser, close: async () => { await browser.close(); server.close(); } };
}

// The page at url (paused: the test drives the frames), with a folder for its downloads.
export async function openPage(browser, url, { beforeLoad } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'playground-downloads-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  if (beforeLoad) await beforeLoad(page);
  const u = new URL(url);
  u.searchParams.set('paused', '');
  await page.goto(u.href);
  await page.waitForFunction(() => window.hyplayReady === true, { timeout: 60000 });
  return { page, downloads, errors };
}

// Opens a scene through the page's file picker, as a user picks a file.
export async function pickScene(page, name, text) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'playground-pick-'));
  const file = path.join(dir, name);
  fs.writeFileSync(file, text);
  const input = await page.$('input[data-testid="open"]');
  await input.uploadFile(file);
  await page.waitForFunction((t) => window.hyplay.scene() === t, { timeout: 20000 }, text);
}

// The file a click downloads, once it is whole.
export async function downloaded(downloads, name, click) {
  const file = path.join(downloads, name);
  fs.rmSync(file, { force: true });
  await click();
  for (let k = 0; k < 200; ++k) {
    if (fs.existsSync(file) && !fs.existsSync(`${file}.crdownload`)) return fs.readFileSync(file);
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${name} was not downloaded`);
}

export const clickText = async (page, selector, text) => {
  const handle = await page.waitForFunction(
    (s, t) => [...document.querySelectorAll(s)].find((e) => e.textContent.trim() === t),
    {},
    selector,
    text,
  );
  await handle.asElement().click();
};

// A drag with the mouse from the centre of one element to another's (a link between two ports).
export async function drag(page, fromSelector, toSelector) {
  const box = async (s) => (await (await page.waitForSelector(s)).boundingBox());
  const a = await box(fromSelector);
  const b = await box(toSelector);
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 4 });
  await page.mouse.up();
}

// docs/playground-NAME.png, taken again when HYPLAY_SCREENSHOTS is set (so a
// test run leaves the committed pictures alone).
export const screenshot = (page, name) =>
  process.env.HYPLAY_SCREENSHOTS ? page.screenshot({ path: path.join(root, 'docs', `playground-${name}.png`) }) : null;

// The trace's lines for one object, as parsed JSON.
export const traceOf = (trace, object) =>
  trace.trim().split('\n').map((l) => JSON.parse(l)).filter((l) => l.object === object);
