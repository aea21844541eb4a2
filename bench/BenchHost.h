// A real host with the built camera plug-in loaded (dlopen, as the player
// does), and the set-up helpers the benchmarks share. Everything here runs
// outside the timed loops.
#pragma once

#include <string>
#include <string_view>

#include "hy2/Hy2.h"
#include "HyPlugin.h"
#include "HyHostContext.h"

// Stops the benchmark run with a message: a set-up that fails measures nothing.
[[noreturn]] void BenchFail(const std::string& message);

class BenchHost {
 public:
  BenchHost();  // loads the plug-in built beside the benchmark binary

  // A block instance of the named block owned by owner (null: the scene).
  HyBehavior& Make(std::string_view block, HyBeObject* owner);
  // Sets an input parameter, or a local or setting, from its text.
  void Set(HyBehavior& behavior, std::string_view name, std::string_view text);
  void Activate(HyBehavior& behavior, std::string_view input);
  int InputIndex(const HyBehavior& behavior, std::string_view input) const;

  // A camera at position, aimed at the origin.
  HyCamera* Camera(const std::string& name, const LuVector& position);

  HyHostContext host;
  HyPlugin plugin;
};

// The bench host with the rigs module loaded beside the camera blocks.
struct RigsBenchHost : BenchHost {
  RigsBenchHost();
  HyPlugin rigs;
};
