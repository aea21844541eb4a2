// An SVG picture of a run seen from above and from the side: each camera's
// path with its aim along the way, the targets the cameras are aimed at and
// the other entities, so an orbit or a dolly shows at a glance.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "hy2/Hy2.h"
#include "HyFrameObserver.h"

class PlotRecorder final : public HyFrameObserver {
 public:
  explicit PlotRecorder(const HyScene& scene) : scene_(scene) {}

  void OnBlockCall(int, const HyBehavior&, int) override {}
  void OnOutputFired(int, const HyBehavior&, int) override {}
  void OnOutputParameter(int, const HyBehavior&, int) override {}
  // Samples every entity's position and aim.
  void OnFrameEnd(int frame) override;

  // Writes the picture; title is shown at its top.
  void WriteSvg(std::ostream& out, const std::string& title) const;

 private:
  struct Track {
    const Hy3dEntity* entity = nullptr;
    std::vector<LuVector> positions;  // one per sampled frame
    std::vector<LuVector> forwards;
    bool targeted = false;  // some target camera was aimed at it
  };

  const HyScene& scene_;
  std::vector<Track> tracks_;
  int frames_ = 0;
};
