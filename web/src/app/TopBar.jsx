// The top bar: the scene's name and what can be done with the whole scene.
import { useRef } from 'react';

export function TopBar({ fileName, ready, examples, actions }) {
  const picker = useRef(null);
  return (
    <header className="topbar">
      <span className="brand">hyplay <b>playground</b></span>
      <span className="file" title="the scene's file name">{fileName}</span>
      <span className="spacer" />
      <button type="button" onClick={() => picker.current.click()} title="Open a scene (.json) or glTF model files">
        Open…
      </button>
      <input
        ref={picker}
        type="file"
        multiple
        accept=".json,.gltf,.glb,.bin,.png,.jpg,.jpeg,.ktx2,.webp"
        hidden
        data-testid="open"
        onChange={(e) => {
          actions.open(e.target.files);
          e.target.value = '';
        }}
      />
      <select
        value=""
        onChange={(e) => e.target.value && actions.openExample(e.target.value)}
        title="Open one of the example scenes"
        disabled={!examples.length}
      >
        <option value="">Examples</option>
        {examples.map((name) => (
          <option key={name} value={name}>{name}</option>
        ))}
      </select>
      <button type="button" onClick={actions.save} disabled={!ready} title="Download the scene as hyplay reads it">
        Save
      </button>
      <button type="button" onClick={actions.share} disabled={!ready} title="Copy a link that opens this scene">
        Share
      </button>
      <button type="button" onClick={actions.trace} disabled={!ready} title="Download the trace (JSON lines, as --trace writes)">
        Trace
      </button>
    </header>
  );
}
