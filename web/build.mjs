// Bundles the page: `node web/build.mjs DIR` writes DIR/app.js, DIR/app.css,
// DIR/index.html and DIR/examples/ (the example scenes and the model files
// they name). The player core's emscripten output (hyplay-core.js and .wasm,
// loaded by web/src/core/player.js at run time) is copied into DIR by
// scripts/playground.
import { build } from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const web = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(web);
const args = process.argv.slice(2);
const out = args.find((a) => !a.startsWith('--'));
if (!out) {
  console.error('usage: node web/build.mjs DIR');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });

try {
  await build({
    entryPoints: { app: path.join(web, 'src/main.jsx') },
    bundle: true,
    format: 'esm',
    outdir: out,
    minify: true,
    sourcemap: false,
    target: 'es2022',
    jsx: 'automatic',
    loader: { '.js': 'jsx' },
    external: ['./hyplay-core.js', '*/hyplay-core.js'],
    define: { 'process.env.NODE_ENV': '"production"' },
    logLevel: 'warning',
  });
} catch {
  process.exit(1);  // esbuild has printed the errors
}
fs.copyFileSync(path.join(web, 'index.html'), path.join(out, 'index.html'));

// The examples, with every model file they name, listed for the page's
// Examples menu: {scenes: [name], files: {path the scene gives: URL}}.
const examples = path.join(root, 'examples');
const dest = path.join(out, 'examples');
fs.mkdirSync(path.join(dest, 'assets'), { recursive: true });
const index = { scenes: [], files: {} };
const copyAsset = (given, from) => {
  if (index.files[given] || !fs.existsSync(from)) return;
  const name = `${Object.keys(index.files).length}-${path.basename(from)}`;
  fs.copyFileSync(from, path.join(dest, 'assets', name));
  index.files[given] = `examples/assets/${name}`;
  if (/\.gltf$/i.test(from)) {
    // A .gltf's buffers and images beside it go in under their own relative names.
    const gltf = JSON.parse(fs.readFileSync(from, 'utf8'));
    for (const item of [...(gltf.buffers ?? []), ...(gltf.images ?? [])])
      if (item.uri && !item.uri.startsWith('data:'))
        copyAsset(path.posix.join(path.posix.dirname(given), item.uri), path.join(path.dirname(from), decodeURI(item.uri)));
  }
};
for (const file of fs.readdirSync(examples).filter((f) => f.endsWith('.json')).sort()) {
  const text = fs.readFileSync(path.join(examples, file), 'utf8');
  fs.writeFileSync(path.join(dest, file), text);
  index.scenes.push(file);
  for (const object of JSON.parse(text).objects ?? [])
    if (typeof object.model === 'string') copyAsset(object.model, path.resolve(examples, object.model));
}
fs.writeFileSync(path.join(dest, 'index.json'), JSON.stringify(index, null, 1));
