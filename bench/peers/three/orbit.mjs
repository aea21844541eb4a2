// three.js OrbitControls turned as a held key turns our orbit: one _rotateLeft
// by a frame's step and one update() per frame, on a camera at (0, 2, -10)
// looking at the origin. The DOM element is a stub with what the controls
// touch when they connect. Prints the median nanoseconds per frame of five
// timed runs, after a warm-up run that lets the JIT compile the loop.
//   node orbit.mjs [frames per run]
import { PerspectiveCamera } from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

const element = {
  style: {},
  clientWidth: 1280,
  clientHeight: 720,
  addEventListener() {},
  removeEventListener() {},
  getRootNode() { return element; },
};

const camera = new PerspectiveCamera(50, 1280 / 720, 0.1, 200);
camera.position.set(0, 2, -10);
const controls = new OrbitControls(camera, element);
controls.enableDamping = false;
controls.target.set(0, 0, 0);
controls.update();

const step = 1.7453293 * 20 * 0.001;  // "Move Speed" 0:100 over a 20 ms frame, radians
const frames = Number(process.argv[2] ?? 2_000_000);

function run() {
  const start = process.hrtime.bigint();
  for (let i = 0; i < frames; ++i) {
    controls._rotateLeft(step);
    controls.update();
  }
  return Number(process.hrtime.bigint() - start) / frames;
}

run();  // warm-up
const times = [run(), run(), run(), run(), run()].sort((a, b) => a - b);
if (!Number.isFinite(camera.position.x + camera.quaternion.w)) throw new Error('the orbit left a non-finite camera');
console.log(times[2].toFixed(2));
