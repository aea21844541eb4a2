// Files in and out of the page: what was picked or dropped, and downloads.

export const isScene = (name) => /\.json$/i.test(name);

// Splits picked or dropped files into the scene (the last .json) and the
// rest (models, their buffers and textures), read as bytes.
export async function readFiles(fileList) {
  const files = [...fileList];
  const sceneFile = files.filter((f) => isScene(f.name)).pop() ?? null;
  const assets = await Promise.all(
    files.filter((f) => !isScene(f.name)).map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })),
  );
  return { scene: sceneFile ? { name: sceneFile.name, text: await sceneFile.text() } : null, assets };
}

export function download(name, text, type = 'application/json') {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
