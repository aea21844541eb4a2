// The render context as the host and its tools use it, and the devices it
// draws through. The OpenGL device lives in the player; the host ships a
// recording device for headless runs and tests. Not installed: a member added
// here changes no layout a module compiles against.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyObjects.h"
#include "hy2/HyRender.h"

class HyHostScene;

// Where drawing goes. A plug-in draws through the render context only.
class HY_API HyRenderDevice {
 public:
  virtual ~HyRenderDevice();
  // Starts a frame: clears colour and depth, sets the viewport.
  virtual void BeginFrame(const HyViewRect& viewport) = 0;
  // Draws the scene's entities as seen through the camera (none: nothing).
  virtual void DrawScene(const HyHostScene& scene, const HyCamera* camera, const HyViewRect& viewport) = 0;
  virtual void SetRenderState(int code, std::uint32_t value) = 0;
  // Texture of a stage; null for untextured drawing.
  virtual void SetTexture(int stage, const void* texture) = 0;
  virtual void DrawPrimitive(int type, const std::uint16_t* indices, int indexCount,
                             const HyDrawPrimitiveData& data) = 0;
  virtual void EndFrame() = 0;
};

// A device that draws nothing and keeps what it was given: the current value
// of every render state, the state changes of the frame in order, the texture
// calls and the primitives with copies of their vertices.
class HY_API HyRecordingDevice : public HyRenderDevice {
 public:
  struct StateChange {
    int code;
    std::uint32_t value;
  };
  struct Vertex {
    float x, y, z, w;
    std::uint32_t color;
  };
  struct Primitive {
    int type;
    std::vector<std::uint16_t> indices;
    std::vector<Vertex> vertices;  // the vertices the indices reach, in vertex order
  };

  HyRecordingDevice();
  void BeginFrame(const HyViewRect& viewport) override;
  void DrawScene(const HyHostScene& scene, const HyCamera* camera, const HyViewRect& viewport) override;
  void SetRenderState(int code, std::uint32_t value) override;
  void SetTexture(int stage, const void* texture) override;
  void DrawPrimitive(int type, const std::uint16_t* indices, int indexCount, const HyDrawPrimitiveData& data) override;
  void EndFrame() override;

  std::uint32_t State(int code) const;
  // Cleared at BeginFrame; the current states are kept across frames.
  const std::vector<StateChange>& StateChanges() const { return changes_; }
  const std::vector<Primitive>& Primitives() const { return primitives_; }
  int TextureCalls() const { return texture_calls_; }
  const HyCamera* LastSceneCamera() const { return scene_camera_; }
  int Frames() const { return frames_; }

 private:
  std::vector<std::uint32_t> states_;
  std::vector<StateChange> changes_;
  std::vector<Primitive> primitives_;
  std::size_t primitive_count_ = 0;  // primitives_ entries in use this frame
  int texture_calls_ = 0;
  const HyCamera* scene_camera_ = nullptr;
  int frames_ = 0;
};

class HY_API HyHostRenderContext : public HyRenderContext {
 public:
  explicit HyHostRenderContext(HyRenderDevice* device);
  ~HyHostRenderContext();

  void SetViewRect(const HyViewRect& rect) { view_rect_ = rect; }
  // Draws a frame: clear, the scene through the active camera, then the
  // post-render callbacks (temporary ones are dropped after they run).
  void Render(const HyHostScene& scene);
  HyRenderDevice* Device() const { return device_; }
  void SetDevice(HyRenderDevice* device) { device_ = device; }

 private:
  friend class HyRenderContext;  // its calls from blocks use the storage below
  struct Callback {
    HyRenderCallback function;
    void* argument;
    bool temporary;
  };

  HyRenderDevice* device_;
  std::vector<Callback> callbacks_;
  std::vector<Callback> running_;  // the callbacks being run, so a callback may add more
  std::vector<float> positions_;
  std::vector<std::uint32_t> colors_;
  std::vector<std::uint16_t> indices_;
  HyDrawPrimitiveData data_;
  std::unique_ptr<HyCamera> view_camera_;  // the pose set with SetFrameView; made on first use
  bool frame_view_ = false;                // view_camera_ holds this frame's view
};
