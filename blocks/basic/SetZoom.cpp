// Set Zoom: sets the camera's horizontal field of view from a lens focal
// length, as a 36 mm wide film frame sees it, once per activation of "In".
#include <cmath>

#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Focal Length (mm)", HYP_FLOAT, "50"},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kFocalLength = PositionOf(kInParameters, "Focal Length (mm)");

constexpr double kHalfFilmWidthMm = 18.0;

int SetZoom(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyCamera* camera = AsCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  float focal = 0.0f;  // mm
  // Without a value from the host the camera keeps its field of view rather
  // than taking one computed from a length nobody gave.
  float fov = camera->GetFieldOfView();  // radians
  if (behavior->GetInputParameterValue(kFocalLength, &focal) == HY_OK) {
    // Double precision, rounded to float once. A focal length of 0 gives
    // atan(+inf): a field of view of pi; negative lengths pass on as computed.
    fov = static_cast<float>(2.0 * std::atan(kHalfFilmWidthMm / static_cast<double>(focal)));
  }
  camera->SetFieldOfView(fov);

  behavior->ActivateInput(kInputIn, false);
  behavior->ActivateOutput(kOutputOut, true);
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kSetZoomName, kInputs, kOutputs, {}, kInParameters, {}, SetZoom, true};

}  // namespace

int CreateSetZoom(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
