/*
 * Builds the caption by appending to one string in order: camera, blend mark, frame and time, then
 * the lens, which is left out when no camera is live.
 */
#include "player/render/Caption.h"

#include <cmath>
#include <cstdio>

double FocalLength35(double fov) { return 18.0 / std::tan(0.5 * fov); }

std::string CaptionText(const CaptionFacts& facts) {
  std::string text = facts.camera.empty() ? std::string("no camera") : facts.camera;
  if (facts.blending) text += " (blend)";
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, " \u00B7 frame %d \u00B7 %.2f s", facts.frame, facts.seconds);
  text += buffer;
  if (facts.camera.empty()) return text;
  if (facts.orthographic) {
    // An orthographic view spans 1 / zoom units across.
    std::snprintf(buffer, sizeof buffer, " \u00B7 orthographic, %.3g units across",
                  facts.orthographicZoom > 0.0f ? 1.0 / facts.orthographicZoom : 0.0);
  } else {
    const double degrees = facts.fov * 180.0 / 3.14159265358979323846;
    // A field of view of 0 would divide by zero and one past pi give a negative length, so outside
    // that range the angle stands alone.
    if (facts.fov > 0.0f && facts.fov < 3.14159265f)
      std::snprintf(buffer, sizeof buffer, " \u00B7 fov %.1f\u00B0 \u00B7 %.1f mm", degrees, FocalLength35(facts.fov));
    else std::snprintf(buffer, sizeof buffer, " \u00B7 fov %.1f\u00B0", degrees);
  }
  text += buffer;
  return text;
}
