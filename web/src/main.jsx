// The page until the editor lands: the view only. It plays the scene in the
// URL's #scene= (plain JSON, URI-encoded) or examples' tour when served with
// it; ?paused keeps real-time play off (the browser tests script the player).
import { startPlayer } from './core/player.js';

const status = document.getElementById('status');
const show = (message, isError) => {
  status.textContent = message;
  status.className = isError ? 'error' : '';
};

const player = await startPlayer(document.getElementById('view'));
player.on('error', (message) => show(message, true));
window.hyplayReady = true;
const hash = new URLSearchParams(location.hash.slice(1)).get('scene');
if (hash) {
  try {
    await player.load(hash);
    show('');
    if (!new URLSearchParams(location.search).has('paused')) player.resume();
  } catch {
    // shown by the error listener
  }
}
