// The catalogue of the loaded modules (as `hyplay blocks` lists it), searched
// by name, category or description; a click adds the block to the scene.
import { useEffect, useRef, useState } from 'react';

export function Catalogue({ catalogue, onPick, onClose }) {
  const [query, setQuery] = useState('');
  const search = useRef(null);
  useEffect(() => search.current?.focus(), []);
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  const groups = [];
  for (const plugin of catalogue?.plugins ?? []) {
    const blocks = plugin.blocks.filter((b) => {
      const hay = `${b.name} ${b.category} ${b.description} ${b.class_name}`.toLowerCase();
      return words.every((w) => hay.includes(w));
    });
    if (blocks.length) groups.push({ plugin, blocks });
  }
  const first = groups[0]?.blocks[0];
  return (
    <div className="catalogue nowheel" role="dialog" aria-label="catalogue">
      <input
        ref={search}
        type="search"
        placeholder="Search blocks…"
        value={query}
        onChange={(e) => setQuery(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Escape') onClose();
          if (e.key === 'Enter' && first) onPick(first);
        }}
      />
      <div className="catalogue-list">
        {groups.map(({ plugin, blocks }) => (
          <div key={plugin.name}>
            <div className="catalogue-module">{plugin.name} <span>{plugin.description}</span></div>
            {blocks.map((b) => (
              <button type="button" key={b.name} className="catalogue-block" data-block={b.name} onClick={() => onPick(b)} title={b.description}>
                <span className="catalogue-name">{b.name}</span>
                <span className="catalogue-meta">{b.category} · on a {b.class_name}</span>
              </button>
            ))}
          </div>
        ))}
        {!groups.length && <div className="catalogue-none">No block matches “{query}”.</div>}
      </div>
    </div>
  );
}
