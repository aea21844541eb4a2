// An SVG picture of a run seen from above and from the side: each camera's
// path with its aim along the way, the targets the cameras are aimed at and
// the other entities, so an orbit or a dolly shows at a glance. Both views have
// axes in world units; a position far from all the others is cut off at the
// panel's edge with a note, and a run of more than 1,000 paths is drawn
// thinned, with a legend of the first 12 cameras. However long the run, each
// path is kept in at most ThinnedSeries::kKept samples: a longer one is drawn
// from every second, fourth... frame, its first and last frames exact.
#pragma once

#include <cmath>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hy2/Hy2.h"
#include "player/output/ThinnedSeries.h"
#include "HyFrameObserver.h"
#include "HyHostScene.h"

// Where an entity is and where it looks, in one frame.
struct PlotPose {
  LuVector position;
  LuVector forward;
};

// What the picture showed in one frame, for the time panel.
struct PlotMoment {
  int live = -1;           // the active camera's track, or -1
  bool blend = false;      // a block held the view (a blend between cameras)
  float fovDegrees = NAN;  // the drawn view's horizontal field of view
  float distance = NAN;    // from the drawn view to the live camera's target; none without one
};

// An entity's poses over the run.
struct PlotTrack {
  const Hy3dEntity* entity = nullptr;
  ThinnedSeries<PlotPose> poses;
  bool moved = false;      // some position differs from the first
  bool nonFinite = false;  // some position is not finite
};

class PlotRecorder final : public HyFrameObserver {
 public:
  explicit PlotRecorder(const HyHostScene& scene) : scene_(scene) {}
  // Also samples the pose each frame is drawn from (null: none), so that a
  // view a block holds, such as a blend between cameras, is drawn as a path.
  // The time panel (the live camera, the field of view and the distance to
  // the target, frame by frame) is drawn only with a view source.
  void SetViewSource(const HyRenderContext* render) { render_ = render; }
  // The time panel's axis is in seconds of scene time at this frame time.
  void SetFrameTime(double ms) { frameTimeMs_ = ms; }

  // Notes what a camera's block aims it at: the entity in its "Target"
  // (Follow, Smooth Look At, Compose...), "Entity" (Frame Entity), "Group"
  // (Frame Group) or "Focal Point" (Vertigo), or the point in its "Target
  // Position" (the orbits).
  void OnBlockCall(int, const HyBehavior& behavior, int) override;
  void OnOutputFired(int, const HyBehavior&, int) override {}
  void OnOutputParameter(int, const HyBehavior&, int) override {}
  // Samples every entity's position and aim.
  void OnFrameEnd(int frame) override;

  // Writes the picture; title is shown at its top. Every text (the title, the
  // objects' names) is written so that the file is valid XML and holds no
  // control character.
  void WriteSvg(std::ostream& out, const std::string& title) const;

 private:
  const HyHostScene& scene_;
  const HyRenderContext* render_ = nullptr;
  ThinnedSeries<LuVector> views_;  // the drawn pose's position, each frame that had one
  bool view_held_ = false;         // a block held the view in some frame: the view's path is drawn
  std::vector<PlotTrack> tracks_;
  std::unordered_set<const Hy3dEntity*> targeted_;  // some target camera was aimed at them
  // What a block aims its camera at: an entity, else a point.
  struct Aim {
    const Hy3dEntity* entity = nullptr;
    LuVector point;
  };
  std::unordered_map<const HyBehavior*, int> aimParameter_;  // each block's target parameter, or -1
  std::unordered_map<const Hy3dEntity*, Aim> aims_;          // camera: what a block last aimed it at
  ThinnedSeries<PlotMoment> moments_;
  double frameTimeMs_ = 20.0;
  int frames_ = 0;
};
