// The host's render device drawn with OpenGL (compatibility profile) into the
// current context's framebuffer.
//
// The scene's 3D entities draw as lit boxes (edge and colour from the entity)
// and its models as their meshes (player/render/ModelDraw) on a ground grid, through the camera's horizontal field of
// view, clip planes and projection. Host frames are left-handed (+Z forward); GL's eye space looks down -Z, so the view
// transform flips Z.
//
// Render states (Direct3D numbering) are stored as they arrive and applied to
// GL when DrawPrimitive draws, so the scene pass never disturbs them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <optional>

#include "hy2/HyRender.h"
#include "player/output/Image.h"
#include "HyHostRender.h"
#include "HyHostScene.h"

class ModelDrawer;
struct SceneModels;

class GlDevice final : public HyRenderDevice {
 public:
  // The size of the framebuffer in pixels; viewports are placed within it.
  GlDevice(int width, int height);
  ~GlDevice() override;

  // The models the scene passes draw (null: none); an entity with a box of
  // its own (a model's) is drawn by its model, never as a box.
  void SetModels(const SceneModels* models);

  // A new framebuffer size, as when the window is resized.
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

  void BeginFrame(const HyViewRect& viewport) override;
  void DrawScene(const HyHostScene& scene, const HyCamera* camera, const HyViewRect& viewport) override;
  void SetRenderState(int code, std::uint32_t value) override;
  void SetTexture(int stage, const void* texture) override;
  void DrawPrimitive(int type, const std::uint16_t* indices, int indexCount, const HyDrawPrimitiveData& data) override;
  void EndFrame() override;

  // The whole framebuffer as it is now, top row first. With a window, call it
  // before the context presents the frame (a swap leaves the back buffer undefined).
  RgbaImage ReadPixels() const;
  // The same into image, reusing its memory: a run that writes a picture every
  // frame reads into one image and allocates only for the first.
  void ReadPixels(RgbaImage& image) const;
  // The current value of a render state (0 for a code out of range).
  std::uint32_t State(int code) const;

  // The colour the frame is cleared to (r, g, b, each 0..1).
  static constexpr std::array<float, 3> kClearColor{0.10f, 0.11f, 0.13f};

 private:
  void ApplyStates() const;

  int width_, height_;
  HyViewRect viewport_{};
  std::array<std::uint32_t, HYRS_COUNT> states_{};
  // The last scene pass's view and projection (column-major, GL), used for
  // primitives given in world coordinates; valid only after a DrawScene with a camera.
  std::array<float, 16> view_{}, projection_{};
  bool have_camera_ = false;
  std::unique_ptr<ModelDrawer> models_;
  // Whether the driver reads back top row first (GL_MESA_pack_invert); asked
  // of the context at the first read-back.
  mutable std::optional<bool> pack_invert_;
};
