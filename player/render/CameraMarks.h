// What the director's view and the guides show of the scene's cameras, read
// from the scene and its behaviours as they stand after a frame, without
// changing anything:
//   - every camera, the live one (the render context's active camera) marked;
//   - a line from a target camera to its target;
//   - for each behaviour owned by a camera, each of its 3D Entity input
//     parameters that holds an entity: a rail through the entity's children
//     when the block's module declares that it follows them (its
//     HyBlockFacts::childrenOf names the parameter: Camera Path's "Path"),
//     else a line from the camera to the entity (Follow's and Smooth Look
//     At's targets, Frame Group's group, a blend's pivot...);
//   - the zones of a block that composes the live camera's picture
//     (HYFACT_COMPOSES_SCREEN);
//   - the bounds of all of it, to frame an overview.
// A line or rail of a behaviour that is not running is marked idle.
#pragma once

#include <optional>
#include <vector>

#include "hy2/Hy2.h"
#include "HyHostContext.h"

struct CameraMarks {
  struct Camera {
    const HyCamera* camera;
    bool live;
  };
  struct Line {
    LuVector from, to;
    bool running;
  };
  struct Rail {
    std::vector<LuVector> points;
    bool running;
  };
  std::vector<Camera> cameras;
  std::vector<Line> targets;
  std::vector<Rail> rails;
  // The places of the scene's entities (their boxes' corners), cameras and
  // rails, and their bounds (lo above hi: none).
  std::vector<LuVector> places;
  LuVector lo{1.0f, 1.0f, 1.0f}, hi{-1.0f, -1.0f, -1.0f};
  bool Empty() const { return lo.x > hi.x; }
};

CameraMarks CollectCameraMarks(HyHostContext& context);

// A composing block's place and zones as fractions of the picture: the place
// from the centre (-0.5 to 0.5, +y up), the zones' half widths and heights
// about it, the soft zone never inside the dead zone.
struct ComposeZones {
  float x = 0.0f, y = 0.0f;
  float deadX = 0.0f, deadY = 0.0f, softX = 0.0f, softY = 0.0f;
};

// The zones of the first running block composing camera's picture (none
// running: the first one); none when no block composes it.
std::optional<ComposeZones> ComposeZonesOf(HyHostContext& context, const HyCamera* camera);
