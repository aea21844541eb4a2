// Composition guides over the live camera's picture: the lines of thirds,
// and, when a block composes that camera's picture (CameraMarks'
// ComposeZonesOf), its zones: the soft zone outlined in blue with the
// picture beyond it tinted red (where the target is never let go), the dead
// zone outlined in white (where the target may move without the camera
// turning) and its place marked with a cross.
#pragma once

#include <optional>

#include "hy2/HyRender.h"
#include "player/render/CameraMarks.h"
#include "player/render/OverlayPainter.h"

// Into the painter's batch, over the picture within rect (pixels of the frame).
void AddGuides(OverlayPainter& painter, const HyViewRect& rect, const std::optional<ComposeZones>& zones);
