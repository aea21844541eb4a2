// The graph editor: each behaviour a node with its inputs on the left and
// its outputs on the right, the behaviours of one owner in a box named after
// it (as `hyplay graph` draws them), each link an edge with its delay.
// Node positions live in the page only: the scene format has no place for them.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ReactFlow, Background, Controls, Panel, useNodesInitialized, useNodesState, useReactFlow } from '@xyflow/react';
import { BehaviorNode, OwnerBox } from './nodes.jsx';
import { LinkEdge } from './LinkEdge.jsx';
import { Catalogue } from './Catalogue.jsx';
import { addBehavior, addLink, behaviorsOf, findBlock, linksOf, objectsOf, ownersFor, removeBehaviors, setDelay, setOwner, splitRef, startsOf } from './scene.js';

const nodeTypes = { behavior: BehaviorNode, owner: OwnerBox };
const edgeTypes = { link: LinkEdge };
const column = 180;  // a node's width
const gap = 54;  // between columns, for the links and their delays
const pad = 18;
const title = 26;

// The ports a behaviour shows: its block's, plus any name the scene uses
// that the block lacks (so a link to it still shows, for the player to refuse).
function portsOf(doc, behavior, block) {
  const inputs = [...(block?.inputs ?? [])];
  const outputs = [...(block?.outputs ?? [])];
  for (const link of linksOf(doc)) {
    const from = splitRef(link.from);
    const to = splitRef(link.to);
    if (from?.id === behavior.id && !outputs.includes(from.name)) outputs.push(from.name);
    if (to?.id === behavior.id && !inputs.includes(to.name)) inputs.push(to.name);
  }
  return { inputs, outputs };
}

const estimateHeight = (ports) => 46 + 20 * Math.max(ports.inputs.length, ports.outputs.length, 1);

// How far down the links each behaviour stands (0 for one no link reaches),
// as a layered drawing ranks them; loops are cut where they close.
function ranks(doc) {
  const ids = behaviorsOf(doc).map((b) => b.id);
  const rank = new Map(ids.map((id) => [id, 0]));
  const edges = linksOf(doc).map((l) => [splitRef(l.from)?.id, splitRef(l.to)?.id]).filter(([f, t]) => rank.has(f) && rank.has(t) && f !== t);
  for (let pass = 0; pass < ids.length; ++pass) {
    let changed = false;
    for (const [f, t] of edges)
      if (rank.get(t) < rank.get(f) + 1 && rank.get(f) + 1 < ids.length) {
        rank.set(t, rank.get(f) + 1);
        changed = true;
      }
    if (!changed) break;
  }
  return rank;
}

// Each owner's behaviours in a box, left to right by rank (a column a rank
// present), the boxes in rows in the order of their first behaviour.
function autoLayout(doc, sizes) {
  const owners = [];
  for (const b of behaviorsOf(doc)) if (!owners.includes(b.owner ?? null)) owners.push(b.owner ?? null);
  const rank = ranks(doc);
  const at = new Map();
  const rowWidth = 3 * (column + gap);
  let x = 0;
  let y = 0;
  let rowHeight = 0;
  for (const owner of owners) {
    const members = behaviorsOf(doc).filter((b) => (b.owner ?? null) === owner);
    const columns = [...new Set(members.map((b) => rank.get(b.id)))].sort((p, q) => p - q);
    const width = columns.length * (column + gap) - gap + 2 * pad;
    if (x > 0 && x + width > rowWidth) {
      x = 0;
      y += rowHeight + 40;
      rowHeight = 0;
    }
    const heights = columns.map(() => title + pad);
    for (const b of members) {
      const k = columns.indexOf(rank.get(b.id));
      at.set(b.id, { x: x + pad + k * (column + gap), y: y + heights[k] });
      heights[k] += sizes.get(b.id) + 16;
    }
    rowHeight = Math.max(rowHeight, Math.max(...heights) - 16 + pad);
    x += width + 40;
  }
  return at;
}

// The owners' boxes around their behaviours, wherever these were moved.
function ownerBoxes(doc, nodes) {
  const boxes = new Map();
  for (const node of nodes) {
    if (node.type !== 'behavior' || !node.data.behavior.owner) continue;
    const w = node.measured?.width ?? column;
    const h = node.measured?.height ?? node.data.height;
    const box = boxes.get(node.data.behavior.owner) ?? { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
    box.x0 = Math.min(box.x0, node.position.x);
    box.y0 = Math.min(box.y0, node.position.y);
    box.x1 = Math.max(box.x1, node.position.x + w);
    box.y1 = Math.max(box.y1, node.position.y + h);
    boxes.set(node.data.behavior.owner, box);
  }
  const classes = new Map(objectsOf(doc).map((o) => [o.name, o.class ?? 'entity']));
  return [...boxes].map(([owner, b]) => {
    const size = { width: b.x1 - b.x0 + 2 * pad, height: b.y1 - b.y0 + 2 * pad + title };
    return {
      id: `owner:${owner}`,
      type: 'owner',
      position: { x: b.x0 - pad, y: b.y0 - pad - title },
      data: { owner, cls: classes.get(owner) ?? 'not in the scene' },
      ...size,
      measured: size,  // drawn at once: the box's size is what it was given
      draggable: false,
      selectable: false,
      focusable: false,
    };
  });
}

// Places the behaviours the author has not moved, then draws the boxes
// around them. Unchanged nodes stay the same objects (and an unchanged
// list the same list), so the flow's store settles.
function arrange(doc, nodes, moved) {
  const behaviors = nodes.filter((n) => n.type === 'behavior');
  const auto = autoLayout(doc, new Map(behaviors.map((n) => [n.id, n.measured?.height ?? n.data.height])));
  const placed = behaviors.map((n) => {
    const p = moved.get(n.id) ?? auto.get(n.id) ?? n.position;
    return p.x === n.position?.x && p.y === n.position?.y ? n : { ...n, position: p };
  });
  const old = new Map(nodes.filter((n) => n.type === 'owner').map((n) => [n.id, n]));
  const same = (a, b) => a && a.position.x === b.position.x && a.position.y === b.position.y && a.width === b.width && a.height === b.height && a.data.cls === b.data.cls;
  const boxes = ownerBoxes(doc, placed).map((b) => (same(old.get(b.id), b) ? old.get(b.id) : b));
  const next = [...boxes, ...placed];
  return next.length === nodes.length && next.every((n, k) => n === nodes[k]) ? nodes : next;
}

// Fits a new scene's graph into the pane once its nodes have their sizes.
function FitOnLoad() {
  const initialized = useNodesInitialized();
  const { fitView } = useReactFlow();
  const done = useRef(false);
  useEffect(() => {
    if (initialized && !done.current) {
      done.current = true;
      setTimeout(() => fitView({ padding: '20px', maxZoom: 1 }), 60);  // after the boxes follow the measured nodes
    }
  }, [initialized, fitView]);
  return null;
}

// Pans the graph, at the same zoom, so that a node just added is in view
// once it has its size and place; done() when it is.
function RevealNode({ id, nodes, done }) {
  const { getViewport, setCenter } = useReactFlow();
  const node = nodes.find((n) => n.id === id);
  useEffect(() => {
    if (!node?.measured?.width) return;
    const pane = document.querySelector('.pane.graph .react-flow')?.getBoundingClientRect();
    const { x, y, zoom } = getViewport();
    const { width, height } = node.measured;
    const left = node.position.x * zoom + x;
    const top = node.position.y * zoom + y;
    if (pane && (left < 0 || top < 0 || left + width * zoom > pane.width || top + height * zoom > pane.height))
      setCenter(node.position.x + width / 2, node.position.y + height / 2, { zoom, duration: 200 });
    done();
  }, [node, getViewport, setCenter, done]);
  return null;
}

export function GraphPane({ doc, generation, catalogue, selected, onSelect, applyDoc }) {
  const moved = useRef(new Map());  // where the author put nodes
  const [nodes, setNodes, onNodesChangeBase] = useNodesState([]);
  const [adding, setAdding] = useState(false);
  const [added, setAdded] = useState(null);  // the id of a node just added, until it is in view
  const docRef = useRef(doc);
  docRef.current = doc;
  const lastGeneration = useRef(generation);

  // The nodes follow the document; a node keeps where it was put and its measured size.
  useEffect(() => {
    if (lastGeneration.current !== generation) {
      moved.current.clear();
      lastGeneration.current = generation;
    }
    if (!doc) return setNodes([]);
    setNodes((previous) => {
      const old = new Map(previous.map((n) => [n.id, n]));
      const next = behaviorsOf(doc).map((behavior) => {
        const block = findBlock(catalogue, behavior.block);
        const ports = portsOf(doc, behavior, block);
        const prev = old.get(behavior.id);
        // A behaviour given another owner goes into that owner's box.
        if (prev && (prev.data.behavior.owner ?? null) !== (behavior.owner ?? null)) moved.current.delete(behavior.id);
        return {
          id: behavior.id,
          type: 'behavior',
          position: prev?.position ?? { x: 0, y: 0 },
          ...(prev?.measured ? { measured: prev.measured } : {}),
          selected: behavior.id === selected,
          data: { behavior, block, ports, starts: startsOf(doc, behavior.id), height: estimateHeight(ports) },
        };
      });
      return arrange(doc, next, moved.current);
    });
    return undefined;
  }, [doc, catalogue, generation]);

  useEffect(() => {
    setNodes((ns) => ns.map((n) => (n.type === 'behavior' && n.selected !== (n.id === selected) ? { ...n, selected: n.id === selected } : n)));
  }, [selected]);

  const onNodesChange = (changes) => {
    if (changes.isEmpty()) return;
    for (const change of changes.toArray())
      if (change.type === 'position' && change.position && !change.id.startsWith('owner:')) moved.current.set(change.id, change.position);
    onNodesChangeBase(changes);
    setNodes((ns) => arrange(docRef.current, ns, moved.current));
  };

  const [selectedLink, setSelectedLink] = useState(null);  // "from\nto" of the selected link
  const edges = useMemo(
    () =>
      linksOf(doc ?? {}).map((link, index) => {
        const from = splitRef(link.from);
        const to = splitRef(link.to);
        return {
          id: `link:${index}`,
          type: 'link',
          source: from?.id ?? '',
          sourceHandle: `out:${from?.name}`,
          target: to?.id ?? '',
          targetHandle: `in:${to?.name}`,
          selected: selectedLink === `${link.from}\n${link.to}`,
          data: { delay: link.delay ?? 0, from: link.from, to: link.to, onDelay: (d) => applyDoc((x) => setDelay(x, index, d)) },
        };
      }),
    [doc, applyDoc, selectedLink],
  );

  const onConnect = ({ source, sourceHandle, target, targetHandle }) =>
    applyDoc((x) => addLink(x, `${source}/${sourceHandle.slice(4)}`, `${target}/${targetHandle.slice(3)}`));

  // Delete or Backspace in the graph (not in a field, and not while the
  // view has the keyboard: those keys may be the scene's) removes the selection.
  const onKeyDown = (e) => {
    if ((e.key !== 'Delete' && e.key !== 'Backspace') || e.target.closest('input, textarea, select')) return;
    e.preventDefault();
    if (selectedLink !== null) {
      const picked = selectedLink;
      setSelectedLink(null);
      applyDoc((x) => ({ ...x, links: linksOf(x).filter((l) => `${l.from}\n${l.to}` !== picked) }));
    } else if (selected) {
      const id = selected;
      onSelect(null);
      applyDoc((x) => removeBehaviors(x, new Set([id])));
    }
  };

  // A behaviour dropped in another owner's box goes to that owner, when its block runs on it.
  const onNodeDragStop = (_, node) => {
    if (node.type !== 'behavior') return;
    const w = node.measured?.width ?? column;
    const h = node.measured?.height ?? node.data.height;
    const cx = node.position.x + w / 2;
    const cy = node.position.y + h / 2;
    const box = nodes.find(
      (n) => n.type === 'owner' && n.data.owner !== node.data.behavior.owner &&
        cx >= n.position.x && cx <= n.position.x + n.width && cy >= n.position.y && cy <= n.position.y + n.height,
    );
    if (!box || !ownersFor(docRef.current, node.data.block).some((o) => o.name === box.data.owner)) return;
    moved.current.delete(node.id);
    applyDoc((x) => setOwner(x, node.id, box.data.owner));
  };

  const add = (block) => {
    const result = addBehavior(docRef.current, block);
    applyDoc(result.doc);
    onSelect(result.id);
    setAdding(false);
    setAdded(result.id);
  };
  const revealed = useCallback(() => setAdded(null), []);

  return (
    <section className="pane graph" aria-label="graph editor" onKeyDown={onKeyDown}>
      <ReactFlow
        key={generation}
        nodes={nodes}
        edges={edges}
        nodeTypes={nodeTypes}
        edgeTypes={edgeTypes}
        onNodesChange={onNodesChange}
        onConnect={onConnect}
        onNodeDragStop={onNodeDragStop}
        onNodeClick={(_, node) => {
          setSelectedLink(null);
          if (node.type === 'behavior') onSelect(node.id);
        }}
        onEdgeClick={(_, edge) => {
          onSelect(null);
          setSelectedLink(`${edge.data.from}\n${edge.data.to}`);
        }}
        onPaneClick={() => {
          onSelect(null);
          setSelectedLink(null);
          setAdding(false);
        }}
        isValidConnection={(c) => c.sourceHandle?.startsWith('out:') && c.targetHandle?.startsWith('in:')}
        deleteKeyCode={null}
        colorMode="dark"
        minZoom={0.2}
        proOptions={{ hideAttribution: true }}
      >
        <FitOnLoad />
        {added && <RevealNode id={added} nodes={nodes} done={revealed} />}
        <Background gap={20} size={1} />
        <Controls showInteractive={false} position="bottom-right" />
        <Panel position="top-right">
          <button type="button" className="add-block" onClick={() => setAdding((a) => !a)} disabled={!doc || !catalogue}>
            + Add block
          </button>
          {adding && <Catalogue catalogue={catalogue} onPick={add} onClose={() => setAdding(false)} />}
        </Panel>
        {doc && !behaviorsOf(doc).length && (
          <Panel position="top-center" className="empty">No behaviours yet: add a block from the catalogue.</Panel>
        )}
      </ReactFlow>
    </section>
  );
}
