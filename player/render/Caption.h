// The caption burnt into the pictures (--caption): one line at the bottom
// left, on a dark box, saying which camera is live, the frame, the scene
// time, and the field of view in degrees and as the focal length that gives
// it on 36 mm wide film (f = 18 mm / tan(fov / 2), the field of view being
// horizontal).
#pragma once

#include <string>

#include "hy2/Hy2.h"

struct CaptionFacts {
  std::string camera;     // the live camera's name; empty: none
  bool blending = false;  // a block holds the view (a blend towards another camera)
  bool orthographic = false;
  float fov = 0.0f;  // radians, of the picture's view
  float orthographicZoom = 0.0f;
  int frame = 0;
  double seconds = 0.0;  // the scene time at the frame
};

// "Cam · frame 120 · 2.40 s · fov 60.0° · 31.2 mm"
std::string CaptionText(const CaptionFacts& facts);
// The focal length on 36 mm film for a horizontal field of view in radians.
double FocalLength35(double fov);
