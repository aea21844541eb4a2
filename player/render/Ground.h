// What lies under a scene: a grid on the plane y = 0 (lines only), a lit
// floor with the grid on it, or nothing; the sky is drawn behind each.
#pragma once

#include <optional>
#include <string_view>

enum class Ground { Grid, Solid, None };

// The scene file's name of each ("grid", "solid", "none").
std::optional<Ground> GroundNamed(std::string_view name);
