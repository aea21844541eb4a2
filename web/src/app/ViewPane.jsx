// The view: the player's canvas, its transport (play, pause, step, restart,
// the frame slider), the director's view and guides, and the live camera.
import { useEffect, useRef, useState } from 'react';

const fixed = (v, digits) => (Number.isFinite(v) ? v.toFixed(digits) : String(v));

export function ViewPane({ canvasRef, player, frames, objects }) {
  const [state, setState] = useState(null);
  const [director, setDirector] = useState(false);
  const [guides, setGuides] = useState(false);
  const seekTo = useRef(null);

  useEffect(() => {
    if (!player) return undefined;
    let frame = 0;
    // A frame's state comes with every drawn frame; the page shows the newest once a refresh.
    player.on('frame', (s) => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        setState(player.state());
      });
    });
    setState(player.state());
    return undefined;
  }, [player]);

  // Seeking replays from frame 0, so a slider drag asks for one frame a refresh.
  const seek = (value) => {
    if (seekTo.current !== null) {
      seekTo.current = value;
      return;
    }
    seekTo.current = value;
    requestAnimationFrame(() => {
      player.seek(seekTo.current);
      seekTo.current = null;
      setState(player.state());
    });
  };

  const paused = state?.paused ?? false;
  const camera = state?.camera;
  const act = (f) => () => {
    f();
    setState(player.state());
  };
  return (
    <section className="pane view" aria-label="view">
      <div className="canvas-box">
        <canvas ref={canvasRef} id="view" tabIndex={0} />
      </div>
      <div className="transport">
        <button type="button" disabled={!player} onClick={act(() => (paused ? player.resume() : player.pause()))} data-testid="play">
          {paused ? '▶ Play' : '❚❚ Pause'}
        </button>
        <button type="button" disabled={!player || !paused} onClick={act(() => player.step())} title="One frame (while paused)">
          Step
        </button>
        <button type="button" disabled={!player} onClick={act(() => player.restart())} title="From frame 0">
          Restart
        </button>
        <input
          type="range"
          className="slider"
          min={0}
          max={Math.max(frames, state?.frame ?? 0)}
          value={state?.frame ?? 0}
          disabled={!player}
          aria-label="frame"
          onChange={(e) => seek(Number(e.target.value))}
        />
        <span className="frame-number">{state?.frame ?? 0} / {frames}</span>
      </div>
      <div className="toggles">
        <label>
          <input
            type="checkbox"
            checked={director}
            disabled={!player}
            onChange={(e) => {
              setDirector(e.target.checked);
              player.setView(e.target.checked ? 'director' : 'live');
            }}
          />
          Director's view
        </label>
        <label>
          <input
            type="checkbox"
            checked={guides}
            disabled={!player}
            onChange={(e) => {
              setGuides(e.target.checked);
              player.setGuides(e.target.checked);
            }}
          />
          Guides
        </label>
      </div>
      <dl className="readout" data-testid="camera">
        <dt>Live camera</dt>
        <dd>{camera ? camera.name : 'none'}</dd>
        <dt>Position</dt>
        <dd>{camera ? camera.position.map((v) => fixed(v, 3)).join(', ') : '–'}</dd>
        <dt>Field of view</dt>
        <dd>{camera ? `${fixed(camera.fov_degrees, 2)}°` : '–'}</dd>
      </dl>
      <h3>Objects</h3>
      <ul className="objects">
        {objects.map((o) => (
          <li key={o.name} className={o.name === camera?.name ? 'live' : ''}>
            <span>{o.name}</span>
            <span className="object-class">{(o.class ?? 'entity').replace('_', ' ')}{o.model ? ', model' : ''}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}
