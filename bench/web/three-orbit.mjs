// three.js OrbitControls in the page, turned as bench/peers/three/orbit.mjs
// turns it under Node.js: one _rotateLeft by a frame's step and one update()
// a frame. Bundled by bench/web/run.mjs; orbitNanoseconds(frames) gives the
// median nanoseconds a frame of five timed runs, after a warm-up.
import { PerspectiveCamera } from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

export function orbitNanoseconds(frames) {
  const element = {
    style: {}, clientWidth: 1280, clientHeight: 720, addEventListener() {}, removeEventListener() {},
    getRootNode() { return element; },
  };
  const camera = new PerspectiveCamera(50, 1280 / 720, 0.1, 200);
  camera.position.set(0, 2, -10);
  const controls = new OrbitControls(camera, element);
  controls.enableDamping = false;
  controls.update();
  const step = 1.7453293 * 20 * 0.001;
  const run = () => {
    const start = performance.now();
    for (let i = 0; i < frames; ++i) {
      controls._rotateLeft(step);
      controls.update();
    }
    return ((performance.now() - start) * 1e6) / frames;
  };
  run();
  const times = [run(), run(), run(), run(), run()].sort((a, b) => a - b);
  if (!Number.isFinite(camera.position.x + camera.quaternion.w)) throw new Error('the orbit left a non-finite camera');
  return times[2];
}
