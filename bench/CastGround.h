// The ground the cast benchmarks cast across: count unit boxes a grid of
// 3-unit steps apart, as many near any one cast at every count, so a cast
// that scales costs the same.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "HyHostScene.h"

// The boxes a side of the square grid of count.
inline int GroundSide(int count) { return static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))); }

// Where box k of count stands: a square grid round the origin.
inline LuVector GroundPlace(int count, int k) {
  const int side = GroundSide(count);
  const int column = k % side - side / 2, row = k / side - side / 2;
  return {3.0f * static_cast<float>(column), 0.0f, 3.0f * static_cast<float>(row)};
}

// The boxes as entities "Box0".."Box<count-1>" of the scene, in that order.
inline std::vector<Hy3dEntity*> Ground(HyHostScene& scene, int count) {
  std::vector<Hy3dEntity*> boxes;
  for (int k = 0; k < count; ++k) {
    boxes.push_back(scene.CreateEntity("Box" + std::to_string(k)));
    boxes.back()->SetPosition(GroundPlace(count, k));
  }
  return boxes;
}

// The ray the benchmarks cast each frame: from above the middle box, turning
// a little each frame, kCastLength long.
constexpr LuVector kCastOrigin{0.0f, 1.5f, 0.0f};
constexpr float kCastLength = 20.0f;
inline LuVector CastDirection(float angle) { return {std::sin(angle), -0.2f, std::cos(angle)}; }
