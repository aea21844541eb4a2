// A behaviour's node (id, block, owner, its triggers as ports, the frames
// events start it) and an owner's box.
import { Handle, Position } from '@xyflow/react';

export function BehaviorNode({ data, selected }) {
  const { behavior, block, ports, starts } = data;
  const rows = Math.max(ports.inputs.length, ports.outputs.length);
  return (
    <div className={`node${selected ? ' selected' : ''}${block ? '' : ' unknown'}`} data-behavior={behavior.id}>
      <div className="node-head">
        <span className="node-id">{behavior.id}</span>
        <span className="node-block">{behavior.block}{block ? '' : ' (not in the catalogue)'}</span>
      </div>
      <div className="node-ports">
        {Array.from({ length: rows }, (_, k) => (
          <div className="port-row" key={k}>
            <span className="port in">
              {ports.inputs[k] !== undefined && (
                <>
                  <Handle type="target" position={Position.Left} id={`in:${ports.inputs[k]}`} data-port={`in:${ports.inputs[k]}`} />
                  {ports.inputs[k]}
                </>
              )}
            </span>
            <span className="port out">
              {ports.outputs[k] !== undefined && (
                <>
                  {ports.outputs[k]}
                  <Handle type="source" position={Position.Right} id={`out:${ports.outputs[k]}`} data-port={`out:${ports.outputs[k]}`} />
                </>
              )}
            </span>
          </div>
        ))}
      </div>
      {starts.length > 0 && <div className="node-starts">starts: frame {starts.join(', ')}</div>}
    </div>
  );
}

export function OwnerBox({ data }) {
  return (
    <div className="owner-box">
      <span className="owner-name">{data.owner}</span> <span className="owner-class">({data.cls.replace('_', ' ')})</span>
    </div>
  );
}
