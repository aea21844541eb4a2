// The render context as a block sees it. The devices it draws through, and
// what the host keeps in it, live behind it (the host's own render context).
//
// Render states use Direct3D's render-state numbering and values, so blocks
// written for that numbering run unchanged; a device maps them to its own API.
#pragma once

#include <cstdint>

#include "hy2/HyApi.h"
#include "hy2/LuMath.h"

class HyCamera;
class HyRenderContext;

// Render-state codes (Direct3D numbering) that the host's devices understand.
inline constexpr int HYRS_ZENABLE = 7;
inline constexpr int HYRS_ZWRITEENABLE = 14;
inline constexpr int HYRS_SRCBLEND = 19;
inline constexpr int HYRS_DESTBLEND = 20;
inline constexpr int HYRS_CULLMODE = 22;
inline constexpr int HYRS_ZFUNC = 23;
inline constexpr int HYRS_ALPHABLENDENABLE = 27;
inline constexpr int HYRS_COUNT = 256;  // codes at or above this are ignored

// Blend factors and cull modes (Direct3D values).
inline constexpr std::uint32_t HYBLEND_ZERO = 1;
inline constexpr std::uint32_t HYBLEND_ONE = 2;
inline constexpr std::uint32_t HYBLEND_SRCALPHA = 5;
inline constexpr std::uint32_t HYBLEND_INVSRCALPHA = 6;
inline constexpr std::uint32_t HYCULL_NONE = 1;
inline constexpr std::uint32_t HYCULL_CW = 2;
inline constexpr std::uint32_t HYCULL_CCW = 3;

// Primitive types for DrawPrimitive.
inline constexpr int HYPRIM_TRIANGLELIST = 4;
inline constexpr int HYPRIM_TRIANGLEFAN = 6;

// Vertex formats for GetDrawPrimitiveData, combined as flags.
inline constexpr int HYDP_TRANSFORMED = 0x010;  // positions x, y, z, w in viewport pixels
inline constexpr int HYDP_DIFFUSE = 0x200;      // one 32-bit ARGB colour per vertex

// Where a frame is drawn from: a world position, the unit forward and up axes
// and the horizontal field of view in radians.
struct HyViewPose {
  LuVector position;
  LuVector forward{0.0f, 0.0f, 1.0f};
  LuVector up{0.0f, 1.0f, 0.0f};
  float fov = 0.0f;
};

struct HyViewRect {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// Vertex storage for one draw, owned by the render context and valid until the
// next GetDrawPrimitiveData call or the end of the post-render callback.
struct HyDrawPrimitiveData {
  int Flags = 0;
  int VertexCount = 0;
  float* Positions = nullptr;       // x, y, z, w floats per vertex
  int PositionStride = 16;          // bytes
  std::uint32_t* Colors = nullptr;  // ARGB per vertex
  int ColorStride = 4;              // bytes
};

// Receives the render context that calls it and the argument it was added
// with. Called after the scene is drawn: it may draw, and read objects and
// block instances; changes it makes to them show from the next frame.
using HyRenderCallback = void (*)(HyRenderContext* context, void* argument);

class HY_API HyRenderContext {
 public:
  HyRenderContext(const HyRenderContext&) = delete;
  HyRenderContext& operator=(const HyRenderContext&) = delete;

  // [block, post-render] The camera the viewpoint is attached to, or null; the scene owns it.
  HyCamera* GetActiveCamera() const { return active_camera_; }
  // [block] Attaches the viewpoint to a camera of the scene (null: none), from this frame's drawing on.
  void SetActiveCamera(HyCamera* camera) { active_camera_ = camera; }

  // A view of a block's own (a blend between cameras, say) instead of the
  // active camera's. One holder at a time: a later claim takes the view over,
  // and the earlier holder's SetFrameView calls are refused from then on.
  // [block] owner (the claiming block instance) holds the view from now on.
  void ClaimView(const void* owner) { view_owner_ = owner; }
  // [block] Whether owner holds the view; whether anyone does.
  bool HoldsView(const void* owner) const { return owner && view_owner_ == owner; }
  bool ViewClaimed() const { return view_owner_ != nullptr; }
  // [block] The next frame is drawn from this pose, with lens's clipping planes,
  // projection mode and zoom; the frame after it from the active camera again
  // unless the holder sets it anew. False (nothing set) when owner does not
  // hold the view, or a vector or the field of view is not finite.
  bool SetFrameView(const void* owner, const HyViewPose& pose, const HyCamera& lens);
  // [block] owner gives the view back (nothing happens when it does not hold it).
  void ReleaseView(const void* owner) {
    if (HoldsView(owner)) view_owner_ = nullptr;
  }
  // [any] The pose the next frame is drawn from (the view set for it, else the
  // active camera's); false, pose untouched, when there is neither.
  bool GetView(HyViewPose* pose) const;
  // [any] The pose the last frame was drawn from; false, pose untouched,
  // before any frame was drawn from one.
  bool GetLastView(HyViewPose* pose) const {
    if (!pose || !drawn_view_) return false;
    *pose = last_view_;
    return true;
  }

  // [block, post-render] Adds a callback run after the scene is drawn. A
  // temporary one (temporary 1) runs once, after the next scene drawn, and is
  // dropped; a permanent one (0) runs every frame until removed. The argument
  // is handed back, never owned: it must live until the callback has run. A
  // null callback is ignored. The last argument is reserved (0).
  void AddPostRenderCallback(HyRenderCallback callback, void* argument, int temporary, int reserved = 0);
  // [block, post-render] Removes every callback added with this function and argument.
  void RemovePostRenderCallback(HyRenderCallback callback, void* argument);

  // [post-render] The drawing calls, from here to DrawPrimitive.
  void SetRenderState(int code, std::uint32_t value);
  // texture null: untextured drawing on the stage.
  void SetTexture(const void* texture = nullptr, int reserved = 0, int stage = 0);
  // [block, post-render] The viewport in pixels: left, top, right, bottom.
  void GetViewRect(HyViewRect& rect) const { rect = view_rect_; }

  // [post-render] Storage for vertexCount vertices of the given format, owned
  // by the context (valid until the next call). Null when vertexCount is
  // below 1 or above HY_MAX_DRAW_VERTICES, or the context is out of storage.
  HyDrawPrimitiveData* GetDrawPrimitiveData(int flags, int vertexCount);
  // [post-render] Storage for count 16-bit indices, owned by the context
  // (valid until the next call); null as above.
  std::uint16_t* GetDrawPrimitiveIndices(int count);
  // [post-render] Draws indexed vertices; null indices or data, or indices
  // out of the data's range, make the call a no-op that returns false.
  bool DrawPrimitive(int type, const std::uint16_t* indices, int indexCount, HyDrawPrimitiveData* data);

 protected:
  HyRenderContext() = default;  // only the host makes a render context
  ~HyRenderContext() = default;

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  friend class HyHostRenderContext;

  // What the inline calls above read; the rest is the host's.
  HyCamera* active_camera_ = nullptr;
  HyViewRect view_rect_{0.0f, 0.0f, 640.0f, 360.0f};
  const void* view_owner_ = nullptr;
  bool drawn_view_ = false;  // last_view_ holds the pose of a drawn frame
  HyViewPose last_view_;
};

inline constexpr int HY_MAX_DRAW_VERTICES = 65536;
