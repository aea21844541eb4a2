// A link between two block instances' triggers, as the host context keeps it
// in the instance it starts from (HyHostContext::Link). Not installed.
#pragma once

class HyBehavior;

// A link from one instance's output to another's input.
struct HyLink {
  HyBehavior* from;
  int output;
  HyBehavior* to;
  int input;
  int delay;  // in frames: 0 the same frame, 1 the next, ...
};
