// Camera Color Filter: while on, every frame in which the owning camera is the
// active camera gets one flat-coloured quad drawn over the whole viewport after
// the scene. By default the colour scaled by "Density" is added to the
// picture; with "Hard Light" the colour is blended over it at "Density"
// opacity. The block function only registers a one-frame post-render
// callback; ColorFilterPostRender draws.
#include <cstdint>

#include "BlockPrototype.h"
#include "Blocks.h"
#include "OnOff.h"
#include "hy2/Hy2.h"

namespace {

constexpr BlockParameter kInParameters[] = {
    {"Filter Color", HYP_COLOR, "255,0,0,0"},
    {"Density", HYP_PERCENTAGE, "20"},
    {"Hard Light", HYP_BOOL, nullptr},
};
constexpr int kFilterColor = PositionOf(kInParameters, "Filter Color");
constexpr int kDensity = PositionOf(kInParameters, "Density");
constexpr int kHardLight = PositionOf(kInParameters, "Hard Light");

// Used when the host has no value: the declared default density (20 %) and,
// for "Hard Light", declared without a default, the additive mode.
constexpr float kDensityFallback = 0.2f;
constexpr int kHardLightFallback = 0;

constexpr int kQuadVertices = 4;
constexpr int kVertexFormat = HYDP_TRANSFORMED | HYDP_DIFFUSE;  // 0x210
constexpr int kFloatsPerPosition = 4;                           // x, y, z, w: 16 bytes a vertex

void ColorFilterPostRender(HyRenderContext* render, void* argument) {
  const auto* behavior = static_cast<const HyBehavior*>(argument);
  if (!render || !behavior) return;
  // The overlay belongs to the owning camera's view only, tested when the frame
  // is drawn. A block without a target draws nothing, even in a frame that has
  // no active camera either.
  HyBeObject* owner = behavior->GetTarget();
  if (!owner || render->GetActiveCamera() != owner) return;

  LuColor color{0.0f, 0.0f, 0.0f, 0.0f};
  behavior->GetInputParameterValue(kFilterColor, &color);
  float density = kDensityFallback;  // fraction, not clamped
  behavior->GetInputParameterValue(kDensity, &density);
  int hard = kHardLightFallback;
  behavior->GetInputParameterValue(kHardLight, &hard);

  // The filter's own alpha is never used.
  if (hard != 0) {
    render->SetRenderState(HYRS_SRCBLEND, HYBLEND_SRCALPHA);
    render->SetRenderState(HYRS_DESTBLEND, HYBLEND_INVSRCALPHA);
    color.a = density;
  } else {
    render->SetRenderState(HYRS_SRCBLEND, HYBLEND_ONE);
    render->SetRenderState(HYRS_DESTBLEND, HYBLEND_ONE);
    color.r *= density;
    color.g *= density;
    color.b *= density;
    color.a = 1.0f;
  }
  render->SetTexture(nullptr, 0, 0);
  render->SetRenderState(HYRS_CULLMODE, HYCULL_NONE);
  render->SetRenderState(HYRS_ALPHABLENDENABLE, 1);
  render->SetRenderState(HYRS_ZENABLE, 0);
  render->SetRenderState(HYRS_ZWRITEENABLE, 0);

  // Without vertex or index storage from the render context there is nothing
  // to draw into: the quad is skipped, and depth test and write are still
  // switched back on below, so later drawing sees the same states as after an
  // overlay.
  HyDrawPrimitiveData* data = render->GetDrawPrimitiveData(kVertexFormat, kQuadVertices);
  if (data && data->Positions && data->Colors) {
    HyViewRect rect{0.0f, 0.0f, 0.0f, 0.0f};
    render->GetViewRect(rect);
    const float corners[kQuadVertices][2] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    float* position = data->Positions;
    for (const auto& corner : corners) {
      position[0] = corner[0];
      position[1] = corner[1];
      position[2] = 0.0f;
      position[3] = 1.0f;
      position += kFloatsPerPosition;
    }
    const std::uint32_t packed = RGBAFTOCOLOR(color);
    LuFillStructure(kQuadVertices, data->Colors, data->ColorStride, sizeof packed, &packed);

    if (std::uint16_t* indices = render->GetDrawPrimitiveIndices(kQuadVertices)) {
      // One fan: triangles (0, 1, 2) and (0, 2, 3).
      for (int i = 0; i < kQuadVertices; ++i) indices[i] = static_cast<std::uint16_t>(i);
      render->DrawPrimitive(HYPRIM_TRIANGLEFAN, indices, kQuadVertices, data);
    }
  }

  render->SetRenderState(HYRS_ZWRITEENABLE, 1);
  render->SetRenderState(HYRS_ZENABLE, 1);
}

int CameraColorFilter(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  if (!behavior) return HYERR_NOBEHAVIOR;

  // "Off" wins over "On" in the same call; "On" is then left as it is.
  if (!StaysOn(*behavior)) return HYBR_OK;
  // One registration per frame, dropped after it runs. Without a render
  // context there is nothing to draw on this frame; the filter stays on and
  // draws again once a render context comes with the call.
  if (HyRenderContext* render = context.CurrentRenderContext) {
    render->AddPostRenderCallback(ColorFilterPostRender, behavior, 1, 0);
  }
  return HYBR_ACTIVATENEXTFRAME;
}

constexpr BlockPrototype kPrototype{kCameraColorFilterName, kOnOffInputs, kOnOffOutputs,     {},
                                    kInParameters,          {},           CameraColorFilter, true};

}  // namespace

int CreateCameraColorFilter(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
