// The names the player gives the host's object classes, one row a class, so
// the scene loader, the trace and the block reference never disagree.
#pragma once

struct ClassNames {
  int id;                   // HYCID_*
  const char* key;          // in a scene file's "class" and in the trace: "target_camera"
  const char* withArticle;  // in messages: "a target camera"
  const char* reference;    // in the block reference: "target camera"
};

// The names of a class id; for an id the host does not define, a row of
// fallbacks: "object", "an object of another class", "unknown class".
const ClassNames& ClassNamesOf(int classId);
