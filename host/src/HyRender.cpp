/*
 * Records what a render context sends to its device, and runs post-render callbacks around that
 * frame. Render opens the frame on the device, draws the scene through either the frame's own view
 * or the active camera, then lets callbacks set states and draw primitives before closing the
 * frame. Callbacks borrow vertex and index storage from the context, fill it and hand it back
 * through DrawPrimitive, which checks it and forwards it. The recording device copies that data,
 * so the borrowed buffers can be reused for the next draw.
 */
#include "HyHostRender.h"

#include <algorithm>
#include <cmath>

#include "hy2/HyObjects.h"
#include "HyHostScene.h"
#include "HyTestSwitches.h"

HyRenderDevice::~HyRenderDevice() = default;

// --- HyRecordingDevice ---

HyRecordingDevice::HyRecordingDevice() : states_(HYRS_COUNT, 0) {
  // Direct3D's defaults for the states the host's blocks use.
  states_[HYRS_ZENABLE] = 1;
  states_[HYRS_ZWRITEENABLE] = 1;
  states_[HYRS_SRCBLEND] = HYBLEND_ONE;
  states_[HYRS_DESTBLEND] = HYBLEND_ZERO;
  states_[HYRS_CULLMODE] = HYCULL_CCW;
  states_[HYRS_ZFUNC] = 4;  // less-equal
  changes_.reserve(64);
}

// Clears the per-frame records only. Values in states_ carry over, so a state set in one frame
// still reads back in the next, as on a real device.
void HyRecordingDevice::BeginFrame(const HyViewRect&) {
  changes_.clear();
  primitive_count_ = 0;
  texture_calls_ = 0;
  scene_camera_ = nullptr;
  ++frames_;
}

void HyRecordingDevice::DrawScene(const HyHostScene&, const HyCamera* camera, const HyViewRect&) {
  scene_camera_ = camera;
}

void HyRecordingDevice::SetRenderState(int code, std::uint32_t value) {
  // A code outside the table is dropped before it reaches either the state table or the change
  // list.
  if (code < 0 || code >= HYRS_COUNT) return;
  states_[static_cast<std::size_t>(code)] = value;
  changes_.push_back({code, value});
}

void HyRecordingDevice::SetTexture(int, const void*) { ++texture_calls_; }

void HyRecordingDevice::DrawPrimitive(int type, const std::uint16_t* indices, int indexCount,
                                      const HyDrawPrimitiveData& data) {
  // Reuse the entries of earlier frames so a steady frame does not allocate.
  if (primitive_count_ == primitives_.size()) primitives_.emplace_back();
  // primitive_count_, not the vector's size, marks the end of this frame's draws, since older
  // entries may still follow it.
  Primitive& p = primitives_[primitive_count_++];
  p.type = type;
  p.indices.assign(indices, indices + indexCount);
  p.vertices.resize(static_cast<std::size_t>(data.VertexCount));
  for (int i = 0; i < data.VertexCount; ++i) {
    const auto* position = reinterpret_cast<const float*>(reinterpret_cast<const char*>(data.Positions) +
                                                          static_cast<std::ptrdiff_t>(i) * data.PositionStride);
    const auto* color = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(data.Colors) +
                                                               static_cast<std::ptrdiff_t>(i) * data.ColorStride);
    // Each position is four floats. Without a colour array the vertex records colour 0.
    p.vertices[static_cast<std::size_t>(i)] = {position[0], position[1], position[2], position[3],
                                               data.Colors ? *color : 0u};
  }
}

// Drops entries left from a busier frame: after five draws last frame and three in this one, the
// last two go.
void HyRecordingDevice::EndFrame() { primitives_.resize(primitive_count_); }

std::uint32_t HyRecordingDevice::State(int code) const {
  return (code >= 0 && code < HYRS_COUNT) ? states_[static_cast<std::size_t>(code)] : 0u;
}

// --- HyRenderContext ---

namespace {
int drawDataFailures = 0;
int drawIndexFailures = 0;

// Counts down a failure budget; true while the call should fail.
bool Fail(int& budget) {
  // With a budget of 2, two calls fail and the third succeeds; zero or a negative budget fails
  // none.
  if (budget <= 0) return false;
  --budget;
  return true;
}
}  // namespace

void HySetDrawDataFailures(int count) { drawDataFailures = count; }
void HySetDrawIndexFailures(int count) { drawIndexFailures = count; }

namespace {
// The host makes no other render context.
HyHostRenderContext& HostOf(HyRenderContext& context) { return static_cast<HyHostRenderContext&>(context); }
const HyHostRenderContext& HostOf(const HyRenderContext& context) {
  return static_cast<const HyHostRenderContext&>(context);
}
}  // namespace

HyHostRenderContext::HyHostRenderContext(HyRenderDevice* device) : device_(device) {
  callbacks_.reserve(64);
  running_.reserve(64);
}

HyHostRenderContext::~HyHostRenderContext() = default;

void HyRenderContext::AddPostRenderCallback(HyRenderCallback callback, void* argument, int temporary, int) {
  HyHostRenderContext& host = HostOf(*this);
  // A null callback is ignored. Duplicates are kept, so a pair added twice runs twice a frame.
  if (callback) host.callbacks_.push_back({callback, argument, temporary != 0});
}

void HyRenderContext::RemovePostRenderCallback(HyRenderCallback callback, void* argument) {
  HyHostRenderContext& host = HostOf(*this);
  // Function and argument must both match, and every matching entry goes, so one function can
  // serve several owners.
  std::erase_if(host.callbacks_, [&](const HyHostRenderContext::Callback& c) {
    return c.function == callback && c.argument == argument;
  });
}

void HyRenderContext::SetRenderState(int code, std::uint32_t value) {
  HyHostRenderContext& host = HostOf(*this);
  if (host.device_) host.device_->SetRenderState(code, value);
}

void HyRenderContext::SetTexture(const void* texture, int, int stage) {
  HyHostRenderContext& host = HostOf(*this);
  if (host.device_) host.device_->SetTexture(stage, texture);
}

HyDrawPrimitiveData* HyRenderContext::GetDrawPrimitiveData(int flags, int vertexCount) {
  HyHostRenderContext& host = HostOf(*this);
  // The range is tested first, so a request refused for its size does not use up the failure
  // budget.
  if (vertexCount < 1 || vertexCount > HY_MAX_DRAW_VERTICES || Fail(drawDataFailures)) return nullptr;
  const auto count = static_cast<std::size_t>(vertexCount);
  // Four floats per vertex: 100 vertices need 400 floats, and a later request for 50 leaves the
  // buffer at 400. All calls share this storage and data_, so a second request replaces the
  // description the first one returned.
  if (host.positions_.size() < count * 4) host.positions_.resize(count * 4);  // grows once, then reused
  if (host.colors_.size() < count) host.colors_.resize(count);
  host.data_ = HyDrawPrimitiveData{};
  host.data_.Flags = flags;
  host.data_.VertexCount = vertexCount;
  host.data_.Positions = host.positions_.data();
  host.data_.PositionStride = 16;
  host.data_.Colors = (flags & HYDP_DIFFUSE) ? host.colors_.data() : nullptr;
  host.data_.ColorStride = 4;
  return &host.data_;
}

std::uint16_t* HyRenderContext::GetDrawPrimitiveIndices(int count) {
  HyHostRenderContext& host = HostOf(*this);
  if (count < 1 || count > HY_MAX_DRAW_VERTICES || Fail(drawIndexFailures)) return nullptr;
  if (host.indices_.size() < static_cast<std::size_t>(count)) host.indices_.resize(static_cast<std::size_t>(count));
  return host.indices_.data();
}

bool HyRenderContext::DrawPrimitive(int type, const std::uint16_t* indices, int indexCount, HyDrawPrimitiveData* data) {
  HyHostRenderContext& host = HostOf(*this);
  if (!indices || !data || indexCount < 1 || !data->Positions) return false;
  // One index out of range refuses the whole draw before the device sees it: with 4 vertices,
  // index 3 passes and index 4 does not. Without a device, a valid draw still returns true.
  for (int i = 0; i < indexCount; ++i)
    if (indices[i] >= data->VertexCount) return false;
  if (host.device_) host.device_->DrawPrimitive(type, indices, indexCount, *data);
  return true;
}

void HyHostRenderContext::Render(const HyHostScene& scene) {
  if (device_) {
    device_->BeginFrame(view_rect_);
    device_->DrawScene(scene, frame_view_ ? view_camera_.get() : active_camera_, view_rect_);
  }
  // Must come before frame_view_ is cleared, as GetView picks its camera by that flag; the pose
  // kept is then the one this frame was drawn with.
  drawn_view_ = GetView(&last_view_);
  frame_view_ = false;
  // Run this frame's callbacks from a copy: a callback may add callbacks for the
  // next frame. Temporary ones are dropped once run.
  running_.assign(callbacks_.begin(), callbacks_.end());
  // Done before the callbacks run, so a temporary one added by a callback stays in the list for
  // the next frame. Removing a callback during the run does not stop it this frame, because the
  // copy still holds it.
  std::erase_if(callbacks_, [](const Callback& c) { return c.temporary; });
  for (const Callback& c : running_) c.function(this, c.argument);
  running_.clear();
  if (device_) device_->EndFrame();
}

// Takes effect for one frame, as Render clears the flag; the owner must hold the view and set it
// again each frame.
bool HyRenderContext::SetFrameView(const void* owner, const HyViewPose& pose, const HyCamera& lens) {
  HyHostRenderContext& host = HostOf(*this);
  const auto finite = [](const LuVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (!HoldsView(owner) || !finite(pose.position) || !finite(pose.forward) || !finite(pose.up) ||
      !std::isfinite(pose.fov))
    return false;
  if (!host.view_camera_) host.view_camera_ = std::make_unique<HyCamera>("view", nullptr);
  HyCamera& view = *host.view_camera_;
  if (view.SetPosition(pose.position) != HY_OK || view.SetOrientation(pose.forward, pose.up) != HY_OK ||
      view.SetFieldOfView(pose.fov) != HY_OK)
    return false;
  // The pose supplies position, orientation and field of view; the remaining projection settings
  // come from lens.
  view.SetNearClip(lens.GetNearClip());
  view.SetFarClip(lens.GetFarClip());
  view.SetProjectionMode(lens.GetProjectionMode());
  view.SetOrthographicZoom(lens.GetOrthographicZoom());
  // Set only once the view camera has accepted the whole pose.
  host.frame_view_ = true;
  return true;
}

bool HyRenderContext::GetView(HyViewPose* pose) const {
  const HyHostRenderContext& host = HostOf(*this);
  // The same choice Render makes, so callers see the view about to be drawn. Without a camera,
  // pose is left untouched.
  const HyCamera* camera = host.frame_view_ ? host.view_camera_.get() : active_camera_;
  if (!camera || !pose) return false;
  pose->position = camera->GetWorldPosition();
  camera->GetAxes(&pose->forward, &pose->up, nullptr);
  pose->fov = camera->GetFieldOfView();
  return true;
}
