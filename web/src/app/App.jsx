// The page: a top bar (open, examples, save, share, trace), the view, the
// graph editor and the inspector. The editor's document is the scene as the
// author last changed it; each change is formatted and sent to the player as
// an edit, as `hyplay run --watch` reloads a saved file.
import { useCallback, useEffect, useRef, useState } from 'react';
import { startPlayer } from '../core/player.js';
import { GraphPane } from './GraphPane.jsx';
import { Inspector } from './Inspector.jsx';
import { ViewPane } from './ViewPane.jsx';
import { TopBar } from './TopBar.jsx';
import { addModelEntity, formatScene, objectsOf, parseScene } from './scene.js';
import { download, readFiles } from './files.js';
import { sceneFromHash, shareLink } from './share.js';

// An example scene with the model files it names, fetched from the site's examples/.
async function openExampleWith(player, index, name, loadText) {
  const text = await (await fetch(`examples/${name}`)).text();
  for (const object of objectsOf(JSON.parse(text))) {
    const url = index.files[object.model];
    if (url) player.addFile(object.model, new Uint8Array(await (await fetch(url)).arrayBuffer()));
  }
  return loadText(text, name);
}

const baseName = (name) => name.replace(/\.json$/i, '');

export function App() {
  const canvasRef = useRef(null);
  const playerRef = useRef(null);
  const raw = useRef(null);  // the player's own load and edit, which the page's calls use
  const docRef = useRef(null);
  const queue = useRef(Promise.resolve());
  const [ready, setReady] = useState(false);
  const [doc, setDoc] = useState(null);
  const [fileName, setFileName] = useState('scene.json');
  const [error, setError] = useState(null);
  const [note, setNote] = useState(null);
  const [selected, setSelected] = useState(null);
  const [generation, setGeneration] = useState(0);  // a new scene: the graph lays itself out again
  const [examples, setExamples] = useState({ scenes: [], files: {} });
  const [dragging, setDragging] = useState(false);
  const [editFailed, setEditFailed] = useState(false);  // the error is an edit's: the last good scene plays
  const [catalogue, setCatalogue] = useState(null);

  // One change at a time reaches the player, in the order they were made.
  const serial = (work) => {
    queue.current = queue.current.then(work, work);
    return queue.current;
  };

  // The page shows the scene the player runs: what it opens itself, and
  // what a script loads or edits through window.hyplay.
  const adopt = useCallback((text, name, fresh) => {
    let next;
    try {
      next = parseScene(text);
    } catch (e) {
      setError(`${name ?? 'scene.json'}: ${e.message}`);
      return false;
    }
    docRef.current = next;
    setCatalogue(playerRef.current.blocks());  // the modules are registered with the first scene
    setDoc(next);
    if (name) setFileName(name);
    if (fresh) {
      setSelected(null);
      setGeneration((g) => g + 1);
    }
    setError(null);
    setEditFailed(false);
    return true;
  }, []);

  const loadText = useCallback((text, name) =>
    serial(async () => {
      try {
        await raw.current.load(text);
      } catch (e) {
        setError(e.message);
        return false;
      }
      return adopt(text, name, true);
    }), [adopt]);

  // Applies a changed document; a scene the player refuses leaves the running one playing.
  const applyDoc = useCallback((change) => {
    const next = typeof change === 'function' ? change(docRef.current) : change;
    if (next === docRef.current) return Promise.resolve();
    docRef.current = next;
    setDoc(next);
    const text = formatScene(next);
    return serial(async () => {
      try {
        await raw.current.edit(text);
        setError(null);
        setEditFailed(false);
      } catch (e) {
        setError(e.message);
        setEditFailed(true);
      }
    });
  }, []);

  // Models (and their buffers and textures) go into the player's files; a
  // scene dropped with them is opened, otherwise each new model gets an entity.
  const openFiles = useCallback(async (fileList) => {
    const { scene, assets } = await readFiles(fileList);
    for (const asset of assets) playerRef.current.addFile(asset.name, asset.bytes);
    if (scene) return loadText(scene.text, scene.name);
    if (!assets.length || !docRef.current) return;
    const models = assets.filter((a) => /\.(gltf|glb)$/i.test(a.name));
    let next = docRef.current;
    for (const model of models) next = addModelEntity(next, model.name);
    if (next !== docRef.current) await applyDoc(next);
    else await serial(async () => {  // the files a scene names changed: load it again
      try {
        await raw.current.edit(playerRef.current.scene());
        setError(null);
        setEditFailed(false);
      } catch (e) {
        setError(e.message);
        setEditFailed(true);
      }
    });
    setNote(`added ${assets.map((a) => a.name).join(', ')}`);
  }, [applyDoc, loadText]);

  const openExample = useCallback((name) => openExampleWith(playerRef.current, examples, name, loadText), [examples, loadText]);

  useEffect(() => {
    let gone = false;
    (async () => {
      const player = await startPlayer(canvasRef.current, {});
      if (gone) return;
      playerRef.current = player;
      raw.current = { load: player.load.bind(player), edit: player.edit.bind(player) };
      player.load = (text) => raw.current.load(text).then(() => void adopt(String(text), 'scene.json', true));
      player.edit = (text) => raw.current.edit(text).then(() => void adopt(String(text), null, false));
      player.on('error', (message) => setError(message));
      setReady(true);
      const index = await fetch('examples/index.json').then((r) => (r.ok ? r.json() : null)).catch(() => null);
      if (index) setExamples(index);
      const shared = await sceneFromHash().catch((e) => {
        setError(`the link's scene cannot be read (${e.message})`);
        return null;
      });
      // The first scene: the link's, else the tour (else the first example that loads).
      let first = shared !== null && (await loadText(shared, 'shared.json'));
      for (const name of shared !== null ? [] : ['tour.json', ...(index?.scenes ?? [])]) {
        if (first || !index?.scenes.includes(name)) continue;
        first = await openExampleWith(player, index, name, loadText);
      }
      window.hyplayReady = true;
      // ?paused leaves real-time play off: scripts and tests drive the frames.
      if (first && !new URLSearchParams(location.search).has('paused')) player.resume();
    })().catch((e) => setError(e.message));
    return () => {
      gone = true;
    };
  }, [loadText, adopt]);

  useEffect(() => {
    const onHash = () => sceneFromHash().then((text) => text !== null && loadText(text, 'shared.json'));
    window.addEventListener('hashchange', onHash);
    return () => window.removeEventListener('hashchange', onHash);
  }, [loadText]);

  const actions = {
    open: openFiles,
    openExample,
    save: () => download(fileName, playerRef.current.scene()),
    trace: () => download(`${baseName(fileName)}.trace.jsonl`, playerRef.current.trace(), 'application/x-ndjson'),
    share: async () => {
      const link = await shareLink(playerRef.current.scene());
      try {
        await navigator.clipboard.writeText(link);
        setNote('Link copied to the clipboard');
      } catch {
        setNote('Copy the link from the address bar');
      }
      history.replaceState(null, '', link);
    },
  };

  const drop = {
    onDragOver: (e) => {
      if (![...e.dataTransfer.types].includes('Files')) return;
      e.preventDefault();
      setDragging(true);
    },
    onDragLeave: (e) => e.currentTarget === e.target && setDragging(false),
    onDrop: (e) => {
      if (!e.dataTransfer.files.length) return;
      e.preventDefault();
      setDragging(false);
      openFiles(e.dataTransfer.files);
    },
  };

  useEffect(() => {
    if (!note) return undefined;
    const t = setTimeout(() => setNote(null), 4000);
    return () => clearTimeout(t);
  }, [note]);

  const player = playerRef.current;
  return (
    <div className={`app${dragging ? ' dragging' : ''}`} {...drop}>
      <TopBar fileName={fileName} ready={ready && !!doc} examples={examples.scenes} actions={actions} />
      <div id="status" className={`message${error ? ' error' : note ? ' note' : ''}`} role="status">
        {error ?? note ?? 'Edits apply to the running scene at once.'}
        {error && editFailed && <span className="plays-on"> (not applied: the running scene plays on)</span>}
      </div>
      <main className="panes">
        <ViewPane canvasRef={canvasRef} player={ready ? player : null} frames={doc?.frames ?? 200} objects={doc ? objectsOf(doc) : []} />
        <GraphPane
          doc={doc}
          generation={generation}
          catalogue={catalogue}
          selected={selected}
          onSelect={setSelected}
          applyDoc={applyDoc}
        />
        <Inspector
          doc={doc}
          id={selected}
          catalogue={catalogue}
          player={ready ? player : null}
          applyDoc={applyDoc}
          onSelect={setSelected}
        />
      </main>
      {dragging && <div className="drop-hint">Drop a scene (.json) or a glTF model (.gltf, .glb, .bin, textures)</div>}
    </div>
  );
}
