// A link: an edge from an output to an input with its delay in frames,
// edited in place on the edge.
import { useEffect, useState } from 'react';
import { BaseEdge, EdgeLabelRenderer, getBezierPath } from '@xyflow/react';

export function LinkEdge({ id, sourceX, sourceY, targetX, targetY, sourcePosition, targetPosition, data, selected, markerEnd }) {
  const [path, x, y] = getBezierPath({ sourceX, sourceY, targetX, targetY, sourcePosition, targetPosition });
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
            onChange={(e) => setDraft(e.target.value)}
            onBlur={commit}
            onKeyDown={(e) => e.key === 'Enter' && e.currentTarget.blur()}
          />
        </div>
      </EdgeLabelRenderer>
    </>
  );
}
