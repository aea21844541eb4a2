// Headless Chromium for the browser tests and the benchmarks: Debian's
// chromium through puppeteer-core, WebGL 2 on the CPU (SwiftShader).
import { createRequire } from 'node:module';

// The page's npm packages live in web/node_modules (web/package-lock.json).
export const webRequire = createRequire(new URL('../../web/package.json', import.meta.url));
const puppeteer = webRequire('puppeteer-core');

export const kChromium = process.env.HYPLAY_CHROMIUM ?? '/usr/bin/chromium';

export function launch({ width = 1280, height = 800 } = {}) {
  return puppeteer.launch({
    executablePath: kChromium,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--window-size=${width},${height}`,
           '--disable-dev-shm-usage'],
    defaultViewport: { width, height },
  });
}

// A page of the playground at url, once its player is ready (?paused: the
// scripts drive every frame). Console errors are passed to log.
export async function openPlayer(browser, url, log = () => {}) {
  const page = await browser.newPage();
  // A failed fetch is told by its address (the browser's own favicon request aside).
  page.on('console', (message) => {
    if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) log(`console: ${message.text()}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400 && !response.url().endsWith('/favicon.ico')) log(`${response.status()}: ${response.url()}`);
  });
  page.on('pageerror', (error) => log(`page error: ${error.message}`));
  await page.goto(`${url}?paused`);
  await page.waitForFunction(() => window.hyplayReady === true, { timeout: 60000 });
  return page;
}
