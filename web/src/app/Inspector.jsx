// The inspector: the selected behaviour's owner, input parameters and
// settings, each with a control for its type. A value is checked by the
// host's own parser before it reaches the scene; a refused one shows the
// host's message under its field and changes nothing.
import { useEffect, useState } from 'react';
import { ValueControl } from './controls.jsx';
import { behaviorsOf, findBlock, objectsOf, ownersFor, removeBehaviors, setOwner, setValue } from './scene.js';

function Field({ behavior, kind, declaration, player, objects, applyDoc, error, setError }) {
  const given = behavior[kind]?.[declaration.name];
  const key = `${kind}/${declaration.name}`;
  const commit = (text) => {
    if (text !== null) {
      const checked = player.checkValue(declaration.type, text);
      if (!checked.ok) {
        setError(key, checked.message);
        return;
      }
    }
    setError(key, null);
    applyDoc((doc) => setValue(doc, behavior.id, kind, declaration.name, text));
  };
  const label = declaration.name;
  const reads = given && typeof given === 'object' ? given.from : null;
  const isDefault = given === undefined;
  return (
    <div className={`field${error ? ' invalid' : ''}`} data-field={key}>
      <div className="field-label">
        <span title={`${declaration.type}${declaration.default != null ? `, default ${declaration.default}` : ''}`}>{label}</span>
        <span className="field-type">{declaration.type}</span>
        {!isDefault && (
          <button type="button" className="small reset" title="Back to the block's default" onClick={() => commit(null)}>
            ↺
          </button>
        )}
      </div>
      {reads ? (
        <div className="reads">
          reads <code>{reads}</code>
        </div>
      ) : (
        <ValueControl
          type={declaration.type}
          text={typeof given === 'string' ? given : null}
          fallback={declaration.default ?? undefined}
          commit={commit}
          label={label}
          objects={objects}
        />
      )}
      {error && <div className="field-error" role="alert">{error}</div>}
    </div>
  );
}

export function Inspector({ doc, id, catalogue, player, applyDoc, onSelect }) {
  const [errors, setErrors] = useState({});
  useEffect(() => setErrors({}), [id]);
  const behavior = doc && id ? behaviorsOf(doc).find((b) => b.id === id) : null;
  if (!behavior || !player) {
    return (
      <aside className="pane inspector" aria-label="inspector">
        <h2>Inspector</h2>
        <p className="hint">Select a behaviour in the graph to edit its owner, parameters and settings.</p>
        <p className="hint">
          Drag from an output (right) to an input (left) to link them; the number on a link is its delay in frames.
          Delete or Backspace removes the selection.
        </p>
      </aside>
    );
  }
  const block = findBlock(catalogue, behavior.block);
  const objects = objectsOf(doc);
  const owners = ownersFor(doc, block);
  const setError = (key, message) => setErrors((e) => ({ ...e, [key]: message }));
  const fields = (kind, declared) =>
    declared.map((declaration) => (
      <Field
        key={`${kind}/${declaration.name}`}
        behavior={behavior}
        kind={kind}
        declaration={declaration}
        player={player}
        objects={objects}
        applyDoc={applyDoc}
        error={errors[`${kind}/${declaration.name}`]}
        setError={setError}
      />
    ));
  return (
    <aside className="pane inspector" aria-label="inspector" data-behavior={behavior.id}>
      <h2>
        {behavior.id} <span className="inspector-block">{behavior.block}</span>
      </h2>
      {block && <p className="description">{block.description}</p>}
      <div className="field">
        <div className="field-label">
          <span>Owner</span>
          <span className="field-type">{block ? `a ${block.class_name}` : ''}</span>
        </div>
        <select
          aria-label="Owner"
          value={behavior.owner ?? ''}
          onChange={(e) => applyDoc((d) => setOwner(d, behavior.id, e.target.value || null))}
        >
          <option value="">(the scene)</option>
          {behavior.owner && !owners.some((o) => o.name === behavior.owner) && <option value={behavior.owner}>{behavior.owner}</option>}
          {owners.map((o) => (
            <option key={o.name} value={o.name}>{o.name}</option>
          ))}
        </select>
      </div>
      {block?.input_parameters.length > 0 && <h3>Parameters</h3>}
      {block && fields('params', block.input_parameters)}
      {block?.settings.length > 0 && <h3>Settings</h3>}
      {block && fields('settings', block.settings)}
      {block?.output_parameters.length > 0 && (
        <>
          <h3>Outputs</h3>
          {block.output_parameters.map((p) => (
            <div className="field output" key={p.name}>
              <div className="field-label">
                <span>{p.name}</span>
                <span className="field-type">{p.type}</span>
              </div>
            </div>
          ))}
        </>
      )}
      <button
        type="button"
        className="danger"
        onClick={() => {
          onSelect(null);
          applyDoc((d) => removeBehaviors(d, new Set([behavior.id])));
        }}
      >
        Delete behaviour
      </button>
    </aside>
  );
}
