// A scene in a link: the JSON compressed with deflate-raw, in base64url, after "#scene=".

const toBase64Url = (bytes) => {
  let text = '';
  for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
};
const fromBase64Url = (text) => {
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(plain, (c) => c.charCodeAt(0));
};
const through = async (bytes, stream) => new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());

export async function shareLink(text, base = location.href) {
  const packed = await through(new TextEncoder().encode(text), new CompressionStream('deflate-raw'));
  return `${base.replace(/#.*$/, '')}#scene=${toBase64Url(packed)}`;
}

// The scene text a page's address holds, or null when it holds none. A
// scene written out as URI-encoded JSON (a hand-made link) is read too.
export async function sceneFromHash(hash = location.hash) {
  const match = /^#(?:.*&)?scene=([^&]*)/.exec(hash);
  if (!match) return null;
  const plain = decodeURIComponent(match[1]);
  if (plain.trimStart().startsWith('{')) return plain;
  const bytes = await through(fromBase64Url(match[1]), new DecompressionStream('deflate-raw'));
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}
