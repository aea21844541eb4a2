// The scene document the editor changes: parsing, the edits the panes make,
// and the text written back. Every edit returns a new document; the text is
// formatted as the example scenes are (one object or link a line).

export function parseScene(text) {
  const doc = JSON.parse(text);
  if (!doc || typeof doc !== 'object' || Array.isArray(doc)) throw new Error('a scene is a JSON object');
  return doc;
}

// Small values stay on one line; the top level and its arrays of objects
// get a line an element, so a saved scene reads and diffs like a hand-written one.
export function formatScene(doc) {
  const inline = (v) =>
    Array.isArray(v)
      ? `[${v.map(inline).join(', ')}]`
      : v && typeof v === 'object'
        ? `{${Object.entries(v).map(([k, x]) => `${JSON.stringify(k)}: ${inline(x)}`).join(', ')}}`
        : JSON.stringify(v);
  const lines = Object.entries(doc).map(([key, value]) => {
    const head = `  ${JSON.stringify(key)}: `;
    if (Array.isArray(value) && value.some((v) => v && typeof v === 'object' && !Array.isArray(v)))
      return `${head}[\n${value.map((v) => `    ${inline(v)}`).join(',\n')}\n  ]`;
    return head + inline(value);
  });
  return `{\n${lines.join(',\n')}\n}\n`;
}

const list = (doc, key) => (Array.isArray(doc[key]) ? doc[key] : []);
export const behaviorsOf = (doc) => list(doc, 'behaviors');
export const linksOf = (doc) => list(doc, 'links');
export const objectsOf = (doc) => list(doc, 'objects');

const withList = (doc, key, items) => {
  const next = { ...doc };
  if (items.length || key in doc) next[key] = items;
  return next;
};

// "id/Name" split at its first slash (ids have none; names may).
export function splitRef(ref) {
  const at = typeof ref === 'string' ? ref.indexOf('/') : -1;
  return at < 0 ? null : { id: ref.slice(0, at), name: ref.slice(at + 1) };
}

export function findBlock(catalogue, name) {
  for (const plugin of catalogue?.plugins ?? []) for (const block of plugin.blocks) if (block.name === name) return block;
  return null;
}

// Which object classes can own a block of each class_name the catalogue gives.
const ownerClasses = {
  'behavioural object': ['object', 'entity', 'camera', 'target_camera'],
  '3D entity': ['entity', 'camera', 'target_camera'],
  camera: ['camera', 'target_camera'],
  'target camera': ['target_camera'],
};
export const classOf = (object) => object.class ?? 'entity';
export function ownersFor(doc, block) {
  const classes = ownerClasses[block?.class_name] ?? ownerClasses['behavioural object'];
  return objectsOf(doc).filter((o) => classes.includes(classOf(o)));
}

export function uniqueId(doc, blockName) {
  const base = blockName.toLowerCase().replace(/[^a-z0-9]+/g, '_').replace(/^_|_$/g, '') || 'block';
  const taken = new Set(behaviorsOf(doc).map((b) => b.id));
  for (let n = 1; ; ++n) if (!taken.has(`${base}${n === 1 ? '' : n}`)) return `${base}${n === 1 ? '' : n}`;
}

export function addBehavior(doc, block) {
  const id = uniqueId(doc, block.name);
  const owner = block.class_name === 'behavioural object' ? null : ownersFor(doc, block)[0];
  const behavior = { id, block: block.name, ...(owner ? { owner: owner.name } : {}) };
  return { doc: withList(doc, 'behaviors', [...behaviorsOf(doc), behavior]), id };
}

export function updateBehavior(doc, id, change) {
  return withList(doc, 'behaviors', behaviorsOf(doc).map((b) => (b.id === id ? change(b) : b)));
}

export function setOwner(doc, id, owner) {
  return updateBehavior(doc, id, (b) => {
    if (!owner) {
      const { owner: _old, ...rest } = b;
      return rest;
    }
    if ('owner' in b) return { ...b, owner };
    const out = {};  // a new owner goes after the block's name, as scenes write it
    for (const [key, value] of Object.entries(b)) {
      out[key] = value;
      if (key === 'block') out.owner = owner;
    }
    return out;
  });
}

// kind is "params" or "settings"; text null removes the value (the block's default shows).
export function setValue(doc, id, kind, name, text) {
  return updateBehavior(doc, id, (b) => {
    const values = { ...(b[kind] ?? {}) };
    if (text === null) delete values[name];
    else values[name] = text;
    const next = { ...b, [kind]: values };
    if (!Object.keys(values).length) delete next[kind];
    if (Array.isArray(b.unset)) {
      const unset = b.unset.filter((n) => n !== name);
      if (unset.length) next.unset = unset;
      else delete next.unset;
    }
    return next;
  });
}

export function addLink(doc, from, to) {
  if (linksOf(doc).some((l) => l.from === from && l.to === to)) return doc;
  return withList(doc, 'links', [...linksOf(doc), { from, to }]);
}

export function setDelay(doc, index, delay) {
  return withList(
    doc,
    'links',
    linksOf(doc).map((l, k) => {
      if (k !== index) return l;
      const { delay: _old, ...rest } = l;
      return delay === 0 && l.delay === undefined ? rest : { ...l, delay };
    }),
  );
}

// A behaviour goes with everything that names it: its links, the outputs
// others read from it, and its events, so the scene still loads.
export function removeBehaviors(doc, ids) {
  const gone = (ref) => ids.has(splitRef(ref)?.id);
  let next = withList(doc, 'behaviors', behaviorsOf(doc).filter((b) => !ids.has(b.id)));
  next = withList(next, 'links', linksOf(next).filter((l) => !gone(l.from) && !gone(l.to)));
  next = withList(
    next,
    'behaviors',
    behaviorsOf(next).map((b) => {
      if (!b.params) return b;
      const params = Object.fromEntries(Object.entries(b.params).filter(([, v]) => !(v && typeof v === 'object' && gone(v.from))));
      return { ...b, params };
    }),
  );
  if (!Array.isArray(doc.events)) return next;
  const events = [];
  for (const event of doc.events) {
    const e = { ...event };
    for (const key of ['activate', 'deactivate']) {
      if (e[key] === undefined) continue;
      const refs = (Array.isArray(e[key]) ? e[key] : [e[key]]).filter((r) => !gone(r));
      if (!refs.length) delete e[key];
      else e[key] = Array.isArray(event[key]) ? refs : refs[0];
    }
    for (const key of ['set', 'message']) if (e[key] && ids.has(e[key].behavior)) delete e[key];
    if (Object.keys(e).some((k) => k !== 'frame' && k !== 'comment')) events.push(e);
  }
  return { ...next, events };
}

// Frames whose events activate an input of the behaviour, as the graph lists them.
export function startsOf(doc, id) {
  const frames = [];
  for (const event of list(doc, 'events')) {
    const refs = event.activate === undefined ? [] : Array.isArray(event.activate) ? event.activate : [event.activate];
    if (refs.some((r) => splitRef(r)?.id === id)) frames.push(event.frame);
  }
  return frames;
}

export function addModelEntity(doc, path) {
  if (objectsOf(doc).some((o) => o.model === path)) return doc;
  const taken = new Set(objectsOf(doc).map((o) => o.name));
  const base = path.replace(/^.*\//, '').replace(/\.[^.]*$/, '') || 'Model';
  let name = base;
  for (let n = 2; taken.has(name); ++n) name = `${base} ${n}`;
  return { ...doc, objects: [...objectsOf(doc), { name, position: [0, 0, 0], model: path }] };
}
