// A link: an edge from an output to an input with its delay in frames,
// edited in place on the edge.
import { useEffect, useState } from 'react';
import { BaseEdge, EdgeLabelRenderer, getBezierPath, useInternalNode } from '@xyflow/react';

// A link back to its own behaviour goes round under the node, its delay below it.
function loopPath(node, sx, sy, tx, ty) {
  const bottom = node.internals.positionAbsolute.y + (node.measured?.height ?? 60) + 22;
  const mid = (sx + tx) / 2;
  return [`M ${sx} ${sy} C ${sx + 60} ${sy}, ${sx + 40} ${bottom}, ${mid} ${bottom} S ${tx - 60} ${ty}, ${tx} ${ty}`, mid, bottom];
}

export function LinkEdge({ id, source, target, sourceX, sourceY, targetX, targetY, sourcePosition, targetPosition, data, selected, markerEnd }) {
  const node = useInternalNode(source);
  const [path, x, y] =
    source === target && node
      ? loopPath(node, sourceX, sourceY, targetX, targetY)
      : getBezierPath({ sourceX, sourceY, targetX, targetY, sourcePosition, targetPosition });
  const [draft, setDraft] = useState(String(data.delay));
  useEffect(() => setDraft(String(data.delay)), [data.delay]);
  const commit = () => {
    const delay = Number(draft);
    if (Number.isInteger(delay) && delay >= 0 && delay !== data.delay) data.onDelay(delay);
    else setDraft(String(data.delay));
  };
  return (
    <>
      <BaseEdge id={id} path={path} markerEnd={markerEnd} className={selected ? 'link selected' : 'link'} />
      <EdgeLabelRenderer>
        <div className="delay nodrag nopan" style={{ transform: `translate(-50%, -50%) translate(${x}px, ${y}px)` }}>
          <input
            aria-label={`delay of ${data.from} to ${data.to}`}
            data-link={`${data.from}>${data.to}`}
            value={draft}
            size={Math.max(1, draft.length)}
            inputMode="numeric"
            title="delay in frames"
            onFocus={(e) => e.target.select()}
            onChange={(e) => setDraft(e.target.value)}
            onBlur={commit}
            onKeyDown={(e) => e.key === 'Enter' && e.currentTarget.blur()}
          />
        </div>
      </EdgeLabelRenderer>
    </>
  );
}
