// A link between two block instances' triggers: what the host and its tools
// use (the host context's Link).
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
