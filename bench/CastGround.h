// The ground the cast benchmarks cast across: count unit boxes a grid of
// 3-unit steps apart, as many near any one cast at every count, so a cast
// that scales costs the same.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "HyHostScene.h"

// Where box k of count stands: a square grid round the origin.
inline LuVector GroundPlace(int count, int k) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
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
