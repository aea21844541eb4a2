// The browser tests (scripts/test runs them): builds the playground's static
// files, then runs every tests/browser/*.test.mjs with node's test runner
// against them in headless Chromium, comparing with the native player of the
// given build (node tests/browser/run.mjs [PRESET]).
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { kChromium } from './browser.mjs';

const root = new URL('../..', import.meta.url).pathname;
const preset = process.argv[2] ?? 'release';
const has = (command) => spawnSync('sh', ['-c', `command -v ${command}`]).status === 0;
const missing = [!has('emcc') && 'emcc (Debian package emscripten)', !existsSync(kChromium) && `${kChromium} (chromium)`]
  .filter(Boolean);
if (missing.length) {
  console.log(`browser tests skipped: ${missing.join(' and ')} not installed (scripts/install-deps installs them)`);
  process.exit(0);
}

const site = join(root, 'build/web/site');
execFileSync(join(root, 'scripts/playground'), ['--build', site], { stdio: ['ignore', 'ignore', 'inherit'] });
const dir = join(root, 'tests/browser');
const files = readdirSync(dir).filter((name) => name.endsWith('.test.mjs')).sort().map((name) => join(dir, name));
// The tests' scratch folders (downloads, picked files, native runs) and the
// browser's profiles go into one temporary folder, removed when they end.
const scratch = mkdtempSync(join(tmpdir(), 'hyplay-browser-tests-'));
const result = spawnSync(process.execPath, ['--test', ...files], {
  stdio: 'inherit',
  env: { ...process.env, TMPDIR: scratch, HYPLAY_SITE: site, HYPLAY_NATIVE: join(root, 'build', preset, 'bin/hyplay') },
});
rmSync(scratch, { recursive: true, force: true });
process.exit(result.status ?? 1);
