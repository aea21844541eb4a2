// A stand-in for the player core, for working on the page before the
// WebAssembly build lands (`node web/build.mjs DIR --stub`). It keeps the
// scene text, checks values roughly and paints the canvas a flat colour;
// nothing here is bundled into the real page.

const catalogueUrl = 'stub-blocks.json';

export async function startPlayer(canvas) {
  const catalogue = await (await fetch(catalogueUrl)).json();
  const listeners = { frame: [], error: [] };
  let text = '';
  let frame = 0;
  let paused = false;
  let trace = '';
  const files = new Map();
  const fail = (message) => {
    for (const f of listeners.error) f(message);
    return Promise.reject(new Error(message));
  };
  const parse = (t) => {
    const doc = JSON.parse(t);
    if (!Array.isArray(doc.objects)) throw new Error('scene: objects: expected an array');
    return doc;
  };
  const camera = () => {
    const doc = JSON.parse(text || '{"objects":[]}');
    const cam = doc.objects.find((o) => o.class === 'camera' || o.class === 'target_camera');
    return cam ? { name: cam.name, position: cam.position ?? [0, 0, 0], forward: [0, 0, 1], fov_degrees: 50 } : null;
  };
  const state = () => ({ frame, paused, error: null, camera: camera() });
  const draw = () => {
    const ctx = canvas.getContext('2d');
    ctx.fillStyle = '#27465f';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = '#fff';
    ctx.fillText(`stub player, frame ${frame}`, 10, 20);
    for (const f of listeners.frame) f(state());
  };
  const run = (n) => {
    for (let k = 0; k < n; ++k) {
      trace += `{"frame":${frame},"active_camera":null}\n`;
      ++frame;
    }
    draw();
  };
  const player = {
    async load(t) {
      try { parse(t); } catch (e) { return fail(`scene.json: ${e.message}`); }
      text = t; frame = 0; trace = ''; draw();
    },
    async edit(t) {
      try { parse(t); } catch (e) { return fail(`scene.json: ${e.message}; not reloaded, the running scene plays on`); }
      text = t; frame = 0; draw();
    },
    async play(n) { run(n); },
    trace: () => trace,
    scene: () => text,
    blocks: () => catalogue,
    checkValue(type, t) {
      const num = /^-?\d+(\.\d+)?$/;
      const rules = {
        Float: num, Integer: /^-?\d+$/, Percentage: num, Boolean: /^(TRUE|FALSE)$/i,
        Angle: /^-?\d+:-?\d+(\.\d+)?$/, Vector: /^-?[\d.]+,-?[\d.]+,-?[\d.]+$/, Color: /^\d+,\d+,\d+(,\d+)?$/,
      };
      const rule = rules[type];
      return !rule || rule.test(t) ? { ok: true, text: t } : { ok: false, message: `"${t}" is not a ${type}` };
    },
    pause() { paused = true; },
    resume() { paused = false; },
    step() { run(1); },
    restart() { frame = 0; draw(); },
    seek(n) { frame = n; draw(); },
    state,
    setView() {},
    setGuides() {},
    addFile(path, bytes) { files.set(path, bytes); },
    on(event, callback) { listeners[event]?.push(callback); },
  };
  canvas.width = 640;
  canvas.height = 360;
  setInterval(() => { if (!paused && text) run(1); }, 100);
  window.hyplay = player;
  return player;
}
