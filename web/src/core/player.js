// The player core in the page: loads the WebAssembly build (hyplay-core.js
// and .wasm beside the page, the modules listed in modules.json), and gives
// the page and scripts the player object, also set as window.hyplay.
import { kGamepadButtons, kScanCodes } from './keys.js';

const kWheelNotch = 120;  // the host's wheel units a notch, as natively

export async function startPlayer(canvas, options = {}) {
  const base = new URL(options.base ?? '.', document.baseURI);
  const url = (name) => new URL(name, base).href;
  const [{ default: createCore }, modules] = await Promise.all([
    import(/* webpackIgnore: true */ url('hyplay-core.js')),
    fetch(url('modules.json')).then((r) => r.json()),
  ]);
  const files = await Promise.all(modules.map(async (name) => {
    const response = await fetch(url(name));
    if (!response.ok) throw new Error(`${name}: cannot fetch the module (${response.status})`);
    return [name, new Uint8Array(await response.arrayBuffer())];
  }));
  const core = await createCore({
    locateFile: (name) => url(name),
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
  });
  // The host loads every module it finds in /modules, through its own loader.
  core.FS.mkdirTree('/modules');
  for (const [name, bytes] of files) core.FS.writeFile(`/modules/${name}`, bytes);

  if (!canvas.id) canvas.id = 'hyplay-canvas';
  const native = new core.WebPlayer(`#${canvas.id}`);
  return makePlayer(core, native, canvas, options);
}

function makePlayer(core, native, canvas, options) {
  const listeners = { frame: [], error: [], log: [] };
  let text = '';
  let loaded = false;
  let paused = true;
  let error = null;
  let lastTick = null;
  let owed = 0;

  const emit = (event, value) => { for (const callback of listeners[event]) callback(value); };
  // The overlay's state the input needs: the director's view takes the mouse.
  const overlay = { director: false };
  const report = (message) => {
    if (!message) return;
    console.warn(`hyplay: ${message}`);
    emit('error', message);
  };
  const flushLog = () => {
    const lines = native.takeLog();
    if (!lines) return;
    for (const line of lines.trimEnd().split('\n')) {
      console.warn(`hyplay: ${line}`);
      emit('log', line);
    }
  };
  const state = () => {
    const s = JSON.parse(native.state());
    return { frame: s.frame, paused, error, camera: s.camera, frames: s.frames, frame_time_ms: s.frame_time_ms };
  };
  const fail = (message) => {
    error = message;
    emit('error', message);
    return new Error(message);
  };
  const frame = () => {
    readGamepads(native);
    native.play(1, true);
    player.firstFrameAt ??= performance.now();
    flushLog();
    if (listeners.frame.length) emit('frame', state());
  };
  const loadText = (next) => {
    const message = native.load(next);
    flushLog();
    if (message) throw fail(message);
    text = next;
    loaded = true;
    error = null;
    owed = 0;
    if (listeners.frame.length) emit('frame', state());
  };

  // Real time: one scene frame per frame time, on the browser's frames.
  const tick = (now) => {
    requestAnimationFrame(tick);
    if (paused || !loaded) { lastTick = null; return; }
    const step = JSON.parse(native.state()).frame_time_ms || 20;
    owed += lastTick === null ? step : now - lastTick;
    lastTick = now;
    // After a long stall (a hidden tab) the scene does not race to catch up.
    owed = Math.min(owed, step * 4);
    while (owed >= step) { owed -= step; frame(); }
  };
  requestAnimationFrame(tick);

  const player = {
    // When the first frame was drawn, in ms since the page began to load (the benchmarks read it).
    firstFrameAt: null,
    load(next) {
      return new Promise((resolve, reject) => {
        try { loadText(String(next)); resolve(); } catch (e) { reject(e); }
      });
    },
    // Scripted play: that many frames as fast as they run (real-time play stops).
    async play(frames) {
      paused = true;
      let since = performance.now();
      for (let i = 0; i < frames; ++i) {
        frame();
        // The page stays responsive through a long run.
        if (performance.now() - since > 100) {
          await new Promise((r) => setTimeout(r, 0));
          since = performance.now();
        }
      }
    },
    trace: () => native.trace(),
    scene: () => text,
    blocks: () => JSON.parse(native.blocks()),
    edit(next) {
      return new Promise((resolve, reject) => {
        const keep = paused;
        try { loadText(String(next)); paused = keep; resolve(); } catch (e) { reject(e); }
      });
    },
    checkValue(typeName, value) { return JSON.parse(native.checkValue(String(typeName), String(value))); },
    pause() { paused = true; },
    resume() { paused = false; lastTick = null; },
    step() { paused = true; if (loaded) frame(); },
    restart() { if (loaded) { native.restart(); flushLog(); owed = 0; if (listeners.frame.length) emit('frame', state()); } },
    // Plays again from frame 0 to the frame, deterministically.
    seek(target) {
      if (!loaded) return;
      native.restart();
      const frames = Math.max(0, target | 0);
      // Only the chosen frame is drawn.
      if (frames > 1) native.play(frames - 1, false);
      if (frames > 0) native.play(1, true);
      flushLog();
      if (listeners.frame.length) emit('frame', state());
    },
    state,
    // Whether frames from now on are traced (on unless told; a long
    // real-time session may turn it off to keep its memory).
    setTracing(on) { native.setTracing(Boolean(on)); },
    // For the benchmarks: frames run without drawing; milliseconds taken.
    timeUndrawn(frames) {
      const start = performance.now();
      native.play(frames, false);
      return performance.now() - start;
    },
    // The director's view in place of the live picture ('director' or
    // 'live'), and the composition guides: from the next frame, and at once
    // over the picture shown. A refusal goes to 'error' and the console.
    setView(mode) {
      if (mode !== 'live' && mode !== 'director') throw new Error(`no view "${mode}" (live, director)`);
      overlay.director = mode === 'director';
      report(native.setView(overlay.director));
    },
    setGuides(on) { report(native.setGuides(Boolean(on))); },
    // A relative path is beside the scene; an absolute one stays as it is.
    addFile(path, bytes) {
      const full = String(path).startsWith('/') ? String(path) : `/scene/${path}`;
      core.FS.mkdirTree(full.slice(0, full.lastIndexOf('/')) || '/');
      core.FS.writeFile(full, bytes);
    },
    on(event, callback) {
      if (!listeners[event]) throw new Error(`no event "${event}" (frame, error, log)`);
      listeners[event].push(callback);
    },
  };
  attachInput(canvas, native, overlay);
  window.hyplay = player;
  if (options.autoplay) player.resume();
  return player;
}

// Keyboard on the focused canvas, the mouse while the pointer is locked to
// it (or dragged with a button held where locking is refused), the wheel.
// While the director's view shows, the mouse is its own, as in the window:
// a drag turns the overview, the wheel takes it nearer or further and a
// middle click puts it back; none of it reaches the scene.
function attachInput(canvas, native, overlay) {
  if (canvas.tabIndex < 0) canvas.tabIndex = 0;
  const key = (down) => (event) => {
    const code = kScanCodes[event.code];
    if (code === undefined || event.repeat) return;
    event.preventDefault();
    native.setKey(code, down);
  };
  canvas.addEventListener('keydown', key(true));
  canvas.addEventListener('keyup', key(false));
  canvas.addEventListener('blur', () => native.releaseInput());
  let dragging = false;
  canvas.addEventListener('mousedown', (event) => {
    canvas.focus();
    dragging = true;
    if (overlay.director) {
      if (event.button === 1) native.resetOverview();
      event.preventDefault();
      return;
    }
    if (document.pointerLockElement !== canvas && canvas.requestPointerLock) {
      try { const asked = canvas.requestPointerLock(); if (asked && asked.catch) asked.catch(() => {}); } catch { /* refused */ }
    }
    event.preventDefault();
  });
  window.addEventListener('mouseup', () => { dragging = false; });
  canvas.addEventListener('mousemove', (event) => {
    if (overlay.director) {
      if (dragging) native.orbitOverview(event.movementX, event.movementY);
      return;
    }
    if (document.pointerLockElement !== canvas && !dragging) return;
    native.addMouse(event.movementX, event.movementY, 0);
  });
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    // Positive away from the user; a notch is 100 pixels or 3 lines.
    const notches = -event.deltaY / (event.deltaMode === 1 ? 3 : event.deltaMode === 2 ? 1 : 100);
    if (overlay.director) { native.zoomOverview(notches); return; }
    native.addMouse(0, 0, notches * kWheelNotch);
  }, { passive: false });
}

// Each gamepad's state when it changed: the sticks as x and y, the triggers
// (left less right) as z, buttons as bits, as the native window gives them.
const lastPads = [];
function readGamepads(native) {
  if (!navigator.getGamepads) return;
  const pads = navigator.getGamepads();
  for (let i = 0; i < pads.length; ++i) {
    const pad = pads[i];
    const value = (b) => (pad && pad.buttons[b] ? pad.buttons[b].value : 0);
    const axes = pad ? [pad.axes[0] || 0, pad.axes[1] || 0, value(6) - value(7)] : [0, 0, 0];
    let buttons = 0;
    if (pad) {
      pad.buttons.forEach((b, index) => {
        const bit = pad.mapping === 'standard' ? kGamepadButtons[index] ?? -1 : index;
        if (b.pressed && bit >= 0 && bit < 32) buttons = (buttons | (1 << bit)) >>> 0;
      });
    }
    const now = `${axes.join(',')}|${buttons}`;
    if (lastPads[i] === now) continue;
    if (lastPads[i] === undefined && !pad) continue;
    lastPads[i] = now;
    native.setJoystick(i, axes[0], axes[1], axes[2], buttons >>> 0);
  }
}
