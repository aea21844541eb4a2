// Typed controls for a parameter's text, one a type the catalogue names.
// Each builds the host's text form and hands it to commit(text), which
// checks it with the host's own parser; null clears the value.
import { useEffect, useState } from 'react';
import { keyName } from './keys.js';

// A text field that commits on Enter or when it loses the focus.
export function TextControl({ text, placeholder, commit, label, ...rest }) {
  const [draft, setDraft] = useState(text ?? '');
  useEffect(() => setDraft(text ?? ''), [text]);
  const done = () => draft !== (text ?? '') && (draft === '' ? commit(null) : commit(draft));
  return (
    <input
      type="text"
      aria-label={label}
      value={draft}
      placeholder={placeholder}
      onChange={(e) => setDraft(e.target.value)}
      onBlur={done}
      onKeyDown={(e) => e.key === 'Enter' && done()}
      {...rest}
    />
  );
}

// A number that commits on Enter, blur or the spinner.
function NumberField({ value, onValue, label, step = 'any', integer = false }) {
  const [draft, setDraft] = useState(String(value));
  useEffect(() => setDraft(String(value)), [value]);
  const done = (text = draft) => {
    const v = Number(text);
    if (text.trim() !== '' && Number.isFinite(v) && (!integer || Number.isInteger(v)) && v !== value) onValue(v);
    else setDraft(String(value));
  };
  return (
    <input
      type="number"
      aria-label={label}
      step={integer ? 1 : step}
      value={draft}
      onFocus={(e) => e.target.select()}
      onChange={(e) => {
        setDraft(e.target.value);
        if (e.nativeEvent.inputType === undefined) done(e.target.value);  // the spinner's arrows
      }}
      onBlur={() => done()}
      onKeyDown={(e) => e.key === 'Enter' && done()}
    />
  );
}

const numbersOf = (text, separator, count) => {
  if (typeof text !== 'string') return null;
  const parts = text.split(separator).map((p) => p.trim());
  if (count && !count.includes(parts.length)) return null;
  const values = parts.map(Number);
  return parts.every((p) => p !== '') && values.every(Number.isFinite) ? values : null;
};

function AngleControl({ text, fallback, commit, label }) {
  const parsed = numbersOf(text ?? fallback ?? '0:0', ':', [2]);
  if (!parsed || !Number.isInteger(parsed[0])) return <TextControl text={text} placeholder={fallback} commit={commit} label={label} />;
  const [turns, degrees] = parsed;
  return (
    <span className="compound">
      <NumberField label={`${label} turns`} value={turns} integer onValue={(t) => commit(`${t}:${degrees}`)} />
      <span className="unit">turns</span>
      <NumberField label={`${label} degrees`} value={degrees} onValue={(d) => commit(`${turns}:${d}`)} />
      <span className="unit">°</span>
    </span>
  );
}

const hex2 = (v) => Math.round(Math.max(0, Math.min(255, v))).toString(16).padStart(2, '0');

function ColorControl({ text, fallback, commit, label }) {
  const parsed = numbersOf(text ?? fallback ?? '0,0,0', ',', [3, 4]);
  if (!parsed) return <TextControl text={text} placeholder={fallback} commit={commit} label={label} />;
  const [r, g, b, a] = parsed;
  const withAlpha = (rgb, alpha) => (alpha === undefined ? rgb.join(',') : [...rgb, alpha].join(','));
  return (
    <span className="compound">
      <input
        type="color"
        aria-label={`${label} colour`}
        value={`#${hex2(r)}${hex2(g)}${hex2(b)}`}
        onChange={(e) => {
          const v = e.target.value;
          commit(withAlpha([1, 3, 5].map((k) => parseInt(v.slice(k, k + 2), 16)), a));
        }}
      />
      <span className="unit">alpha</span>
      <NumberField label={`${label} alpha`} value={a ?? 255} integer onValue={(v) => commit(withAlpha([r, g, b], v))} />
      <code className="value-text">{withAlpha([r, g, b], a)}</code>
    </span>
  );
}

function VectorControl({ text, fallback, commit, label }) {
  const parsed = numbersOf(text ?? fallback ?? '0,0,0', ',', [3]);
  if (!parsed) return <TextControl text={text} placeholder={fallback} commit={commit} label={label} />;
  return (
    <span className="compound">
      {['x', 'y', 'z'].map((axis, k) => (
        <NumberField
          key={axis}
          label={`${label} ${axis}`}
          value={parsed[k]}
          onValue={(v) => commit(parsed.map((p, j) => (j === k ? v : p)).join(','))}
        />
      ))}
    </span>
  );
}

// A curve as its points, with a sketch of it over x and y from 0 to 1.
function CurveControl({ text, fallback, commit, label }) {
  const source = text ?? fallback ?? '0,0;1,1';
  const points = source.split(';').map((p) => numbersOf(p, ',', [2]));
  if (points.some((p) => !p)) return <TextControl text={text} placeholder={fallback} commit={commit} label={label} />;
  const write = (ps) => commit(ps.map((p) => p.join(',')).join(';'));
  const xs = points.map((p) => p[0]);
  const ys = points.map((p) => p[1]);
  const [x0, x1] = [Math.min(0, ...xs), Math.max(1, ...xs)];
  const [y0, y1] = [Math.min(0, ...ys), Math.max(1, ...ys)];
  const sx = (x) => 4 + ((x - x0) / (x1 - x0 || 1)) * 152;
  const sy = (y) => 56 - ((y - y0) / (y1 - y0 || 1)) * 52;
  return (
    <div className="curve">
      <svg viewBox="0 0 160 60" className="curve-plot" aria-hidden="true">
        <rect x="4" y="4" width="152" height="52" />
        <polyline points={points.map(([x, y]) => `${sx(x)},${sy(y)}`).join(' ')} />
        {points.map(([x, y], k) => <circle key={k} cx={sx(x)} cy={sy(y)} r="2.5" />)}
      </svg>
      {points.map(([x, y], k) => (
        <div className="curve-point" key={k}>
          <NumberField label={`${label} point ${k + 1} x`} value={x} onValue={(v) => write(points.map((p, j) => (j === k ? [v, p[1]] : p)))} />
          <NumberField label={`${label} point ${k + 1} y`} value={y} onValue={(v) => write(points.map((p, j) => (j === k ? [p[0], v] : p)))} />
          <button type="button" className="small" title="Remove the point" disabled={points.length <= 2} onClick={() => write(points.filter((_, j) => j !== k))}>
            ×
          </button>
        </div>
      ))}
      <button
        type="button"
        className="small"
        onClick={() => {
          // A new point halfway along the widest gap keeps x increasing.
          let at = 0;
          for (let k = 1; k < points.length - 1; ++k) if (points[k + 1][0] - points[k][0] > points[at + 1][0] - points[at][0]) at = k;
          const [a, b] = [points[at], points[at + 1] ?? [points[at][0] + 1, points[at][1]]];
          write([...points.slice(0, at + 1), [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2], ...points.slice(at + 1)]);
        }}
      >
        + point
      </button>
    </div>
  );
}

// A key is chosen by pressing it: its scan code's name, as scenes give it.
function KeyControl({ text, fallback, commit, label }) {
  const [listening, setListening] = useState(false);
  return (
    <button
      type="button"
      className={`key${listening ? ' listening' : ''}`}
      aria-label={label}
      onClick={() => setListening(true)}
      onBlur={() => setListening(false)}
      onKeyDown={(e) => {
        if (!listening) return;
        e.preventDefault();
        e.stopPropagation();
        setListening(false);
        if (e.code === 'Escape') return;
        const name = keyName(e.code);
        if (name) commit(name);
      }}
    >
      {listening ? 'Press a key… (Esc cancels)' : text ?? <span className="fallback">{fallback ?? 'none'}</span>}
    </button>
  );
}

function ObjectControl({ text, commit, label, objects }) {
  return (
    <select aria-label={label} value={text ?? ''} onChange={(e) => commit(e.target.value === '' ? null : e.target.value)}>
      <option value="">(none)</option>
      {/* a name the file does not list, such as a model's part ("Robot/arm") */}
      {text && !objects.some((o) => o.name === text) && <option value={text}>{text}</option>}
      {objects.map((o) => (
        <option key={o.name} value={o.name}>{o.name}</option>
      ))}
    </select>
  );
}

function BooleanControl({ text, fallback, commit, label }) {
  const on = /^true$/i.test(text ?? fallback ?? 'FALSE');
  return (
    <label className="check">
      <input type="checkbox" aria-label={label} checked={on} onChange={(e) => commit(e.target.checked ? 'TRUE' : 'FALSE')} />
      {on ? 'TRUE' : 'FALSE'}
    </label>
  );
}

const cameraClasses = ['camera', 'target_camera'];

// The control for a type name of the catalogue; any other type is its text.
export function ValueControl({ type, text, fallback, commit, label, objects }) {
  const props = { text, fallback, commit, label };
  switch (type) {
    case 'Boolean':
      return <BooleanControl {...props} />;
    case 'Angle':
      return <AngleControl {...props} />;
    case 'Color':
      return <ColorControl {...props} />;
    case 'Vector':
      return <VectorControl {...props} />;
    case '2D Curve':
      return <CurveControl {...props} />;
    case 'Keyboard Key':
      return <KeyControl {...props} />;
    case '3D Entity':
      return <ObjectControl {...props} objects={objects.filter((o) => (o.class ?? 'entity') !== 'object')} />;
    case 'Camera':
      return <ObjectControl {...props} objects={objects.filter((o) => cameraClasses.includes(o.class))} />;
    default:
      return <TextControl {...props} placeholder={fallback ?? ''} />;
  }
}
