// The host's render device drawn with OpenGL ES 3.0 (the same code on EGL, in
// an SDL window and on WebGL 2), into framebuffers of its own
// (player/render/FrameTargets): multisampled, resolved before read-back.
//
// The scene's 3D entities draw as lit boxes (edge and colour from the entity)
// and its models as their meshes (player/render/ModelDraw) over the sky and
// the ground (player/render/GroundDraw), lit by a key light with a shadow map
// and a hemisphere fill, through the camera's horizontal field of view, clip
// planes and projection. Host frames are left-handed (+Z forward); GL's eye
// space looks down -Z, so the view transform flips Z.
//
// Render states (Direct3D numbering) are stored as they arrive and applied to
// GL when DrawPrimitive draws, so the scene pass never disturbs them. Blocks'
// primitives draw unlit, their colours as given, over the finished scene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "hy2/HyRender.h"
#include "player/output/Image.h"
#include "HyHostRender.h"
#include "HyHostScene.h"
#include "player/render/Ground.h"
#include "player/render/ViewMath.h"

class FrameOverlay;
class ModelDrawer;
class GroundDrawer;
class ShadowMap;
class FrameTargets;
class GlProgram;
struct SceneModels;

class GlDevice final : public HyRenderDevice {
 public:
  // The size of the framebuffer in pixels; viewports are placed within it.
  GlDevice(int width, int height);
  ~GlDevice() override;

  // Makes the framebuffers and builds the shaders, so that a run finds out
  // before its first frame; empty, or one line saying what failed. The
  // context must be current.
  std::string Open();

  // The models the scene passes draw (null: none); an entity with a box of
  // its own (a model's) is drawn by its model, never as a box.
  void SetModels(const SceneModels* models);

  // A new framebuffer size, as when the window is resized.
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  // What lies under the scene (a solid floor unless told).
  void SetGround(Ground ground) { ground_ = ground; }

  // What draws over each frame once it is resolved, before it is read back
  // or shown (null: nothing). It must outlive its use here.
  void SetOverlay(FrameOverlay* overlay) { overlay_ = overlay; }

  // A view of the scene that is no camera of it (the director's).
  struct FreeView {
    GlMatrix viewProjection;  // world to clip, the picture upside down (ViewMath's Flipped)
    LuVector eye;
    float farClip = 1000.0f;
    bool perspective = true;
  };
  // For an overlay: draws the scene through view over the whole frame into
  // the multisampled framebuffer, which stays bound with its depth, so that
  // more can be drawn there before Targets().Resolve() makes it the picture.
  void DrawFreeView(const HyHostScene& scene, const FreeView& view);
  FrameTargets& Targets() { return *targets_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void BeginFrame(const HyViewRect& viewport) override;
  void DrawScene(const HyHostScene& scene, const HyCamera* camera, const HyViewRect& viewport) override;
  void SetRenderState(int code, std::uint32_t value) override;
  void SetTexture(int stage, const void* texture) override;
  void DrawPrimitive(int type, const std::uint16_t* indices, int indexCount, const HyDrawPrimitiveData& data) override;
  void EndFrame() override;

  // The last frame's picture (as EndFrame resolved it), top row first.
  RgbaImage ReadPixels() const;
  // The same into image, reusing its memory: a run that writes a picture every
  // frame reads into one image and allocates only for the first.
  void ReadPixels(RgbaImage& image) const;
  // The current value of a render state (0 for a code out of range).
  std::uint32_t State(int code) const;

  // The colour the frame is cleared to (r, g, b, each 0..1); a scene pass
  // draws its sky over its viewport.
  static constexpr std::array<float, 3> kClearColor{0.10f, 0.11f, 0.13f};

 private:
  void ApplyStates() const;
  bool PreparePrimitives();
  void Clear(bool color);
  // The scene's surfaces, floor and sky through view, into the pixels given (GL's numbers).
  void DrawSurfaces(const HyHostScene& scene, const FreeView& view, int x, int y, int width, int height,
                    bool clearColor);

  int width_, height_;
  HyViewRect viewport_{};
  std::array<std::uint32_t, HYRS_COUNT> states_{};
  // The last scene pass's view and projection (column-major, GL), used for
  // primitives given in world coordinates; valid only after a DrawScene with a camera.
  std::array<float, 16> view_{}, projection_{};
  bool have_camera_ = false;
  bool resolved_ = false;     // this frame's samples are in the picture, which is drawn into now
  bool scene_drawn_ = false;  // a scene pass wrote depth this frame
  bool clear_pending_ =
      false;  // BeginFrame's clear, left to the first drawing (a full-frame sky needs no colour cleared)
  // The picture's depth holds this frame's (the scene's resolved, or cleared):
  // made only for what tests depth on the picture, as most frames have nothing that does.
  bool picture_depth_ready_ = false;
  Ground ground_ = Ground::Solid;
  FrameOverlay* overlay_ = nullptr;
  std::unique_ptr<FrameTargets> targets_;
  std::unique_ptr<ModelDrawer> models_;
  std::unique_ptr<GroundDrawer> grounds_;
  std::unique_ptr<ShadowMap> shadow_;
  std::unique_ptr<GlProgram> primitives_;
  unsigned primitive_array_ = 0, primitive_buffer_ = 0, primitive_indices_ = 0;
};
