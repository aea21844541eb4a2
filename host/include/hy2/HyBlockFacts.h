// Facts about a block beyond its declaration and prototype, which a module
// declares from its init function for the blocks that have any (most have
// none). The player reads them instead of knowing blocks by name.
#pragma once

#include <cstdint>

#include "hy2/HyApi.h"
#include "hy2/HyTypes.h"

class HyContext;

// The block reads the mouse: the player's window captures it while one runs.
inline constexpr std::uint32_t HYFACT_READS_MOUSE = 0x1;
// The block corrects where other blocks put its camera, so it must run after
// them: the player warns of one listed before another block on its camera.
inline constexpr std::uint32_t HYFACT_RUNS_AFTER_CAMERA_MOVES = 0x2;
// The block keeps a target at a place on its camera's picture within zones:
// its Float input parameters "Screen X" and "Screen Y" (from the picture's
// centre, -0.5 to 0.5, +Y up) and its Percentage ones "Dead Zone Width",
// "Dead Zone Height", "Soft Zone Width" and "Soft Zone Height" (of the
// picture, about that place) say where; the player draws the zones over the
// camera's picture.
inline constexpr std::uint32_t HYFACT_COMPOSES_SCREEN = 0x4;

struct HyBlockFacts {
  HyGUID block;                      // the block's identifier, as its declaration gives it
  std::uint32_t flags = 0;           // HYFACT_ bits
  const char* loopOutput = nullptr;  // an output the graph must link back to an input to go on (null: none)
  // An input parameter naming an entity of which the block uses only the first
  // childLimit children: the player warns of a scene that gives it more (null: none).
  const char* childrenOf = nullptr;
  int childLimit = 0;
};

// [load] From the init function: records the facts of count blocks (the texts
// are copied; a later declaration for the same block replaces the earlier).
// Returns HY_OK, or HY_ERR_INDEX (nothing recorded) for a null context, a
// negative count, or a null array with a count above 0.
HY_API int HyDeclareBlockFacts(HyContext* context, const HyBlockFacts* facts, int count);
