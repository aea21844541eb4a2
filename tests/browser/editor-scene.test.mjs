// The editor's scene edits, without a browser: the text written back and
// what a deleted behaviour takes with it, so the scene still loads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addBehavior, addLink, formatScene, parseScene, removeBehaviors, setDelay, setOwner, setValue } from '../../web/src/app/scene.js';

const tour = {
  comment: 'brackets [ and ] { } and "quotes", kept as they are',
  objects: [{ name: 'Cam', class: 'camera', position: [0, 1.5, -1e-7] }, { name: 'Box' }],
  behaviors: [
    { id: 'go', block: 'Set As Active Camera', owner: 'Cam' },
    { id: 'fov', block: 'Set FOV', owner: 'Cam', params: { Angle: '0:30' } },
    { id: 'look', block: 'Set Camera Target', params: { Target: { from: 'fov/Out Param' } } },
  ],
  links: [{ from: 'go/Out', to: 'fov/In', delay: 2 }, { from: 'fov/Out', to: 'go/In' }],
  events: [
    { frame: 0, activate: ['go/In', 'fov/In'] },
    { frame: 5, activate: 'fov/In' },
    { frame: 6, set: { behavior: 'fov', params: { Angle: '0:40' } } },
    { frame: 7, message: { behavior: 'go', code: 3 } },
  ],
};

test('the written scene reads back to the same document, one object a line', () => {
  const text = formatScene(tour);
  assert.deepEqual(parseScene(text), tour);
  assert.match(text, /^ {4}\{"id": "go", "block": "Set As Active Camera", "owner": "Cam"\},$/m);
  assert.match(text, /"position": \[0, 1\.5, -1e-7\]/);
});

test('a deleted behaviour takes its links, the reads of its outputs and its events along', () => {
  const next = removeBehaviors(tour, new Set(['fov']));
  assert.deepEqual(next.behaviors.map((b) => b.id), ['go', 'look']);
  assert.deepEqual(next.behaviors[1].params, {});
  assert.deepEqual(next.links, []);
  assert.deepEqual(next.events, [{ frame: 0, activate: ['go/In'] }, { frame: 7, message: { behavior: 'go', code: 3 } }]);
});

test('edits keep the keys where they were and leave the rest alone', () => {
  const { doc, id } = addBehavior(tour, { name: 'Set FOV', class_name: 'camera' });
  assert.equal(id, 'set_fov');
  assert.deepEqual(doc.behaviors.at(-1), { id: 'set_fov', block: 'Set FOV', owner: 'Cam' });
  assert.deepEqual(Object.keys(setOwner(tour, 'look', 'Cam').behaviors[2]), ['id', 'block', 'owner', 'params']);
  assert.equal(setOwner(tour, 'go', null).behaviors[0].owner, undefined);
  assert.deepEqual(setValue(tour, 'fov', 'params', 'Angle', null).behaviors[1], { id: 'fov', block: 'Set FOV', owner: 'Cam' });
  assert.deepEqual(setDelay(tour, 1, 0).links[1], { from: 'fov/Out', to: 'go/In' });
  assert.deepEqual(setDelay(tour, 0, 0).links[0], { from: 'go/Out', to: 'fov/In', delay: 0 });
  assert.equal(addLink(tour, 'go/Out', 'fov/In'), tour);  // already linked
});
