/*
 * Writes a run's trace as lines of JSON, one object a line, gathered in text_ and handed to the
 * stream in large pieces. Each callback opens its line with StartLine, appends its own fields and
 * closes it with EndLine, so the two calls must stay paired. OnFrameEnd adds the state of the
 * scene's objects, the view and the active camera, then hands over whatever text is left. The
 * opening text of a frame and the names of behaviors are cached between lines. ObserverList passes
 * the same callbacks on to several observers.
 */
#include "player/output/Trace.h"
#include "HyBehaviorHost.h"
#include "HyParameterHost.h"
#include "HyParameterSlotHost.h"

#include <cmath>
#include <utility>

#include "player/ClassNames.h"
#include "player/output/JsonText.h"

namespace {

// A frame's text larger than this goes out before the frame ends, so a scene
// of very many objects holds no more than about this much.
constexpr std::size_t kWriteBytes = std::size_t{1} << 20;

}  // namespace

void TraceWriter::StartLine(int frame) {
  // The opening text is built once a frame and copied to each of its lines.
  if (frame != frame_) {
    // A frame not after the last one that ended: the scene was built again, from its frame 0.
    if (frame <= ended_) ids_.Clear();
    // OnFrameEnd sets frame_ back to -1, so the first line after it always comes through here. A
    // scene built again after frame 0 ended starts at frame 0 once more, and the cached ids are
    // still cleared.
    frame_ = frame;
    frame_head_.assign("{\"frame\":");
    AppendJsonInt(frame_head_, frame);
  }
  text_.append(frame_head_);
}

// Returns the ids it looked up so that OnBlockStart can use their local keys without a second
// lookup.
TraceIds::Instance TraceWriter::StartLine(int frame, const HyBehavior& behavior) {
  StartLine(frame);
  const TraceIds::Instance ids = ids_.Of(behavior, context_.Behaviors(), scene_);
  text_.append(ids.head);
  return ids;
}

void TraceWriter::EndLine(std::string_view end) {
  text_.append(end);
  // The size is tested only between lines, so each write holds whole lines; the text may pass the
  // limit by the length of one line.
  if (text_.size() >= kWriteBytes) Write();
}

void TraceWriter::Write() {
  out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  text_.clear();
}

void TraceWriter::Float(float value) {
  // RecentFloats takes finite values only: it marks an empty slot with a NaN's bits, so that NaN
  // would match a slot that was never filled and append its unset text.
  if (std::isfinite(value)) floats_.Append(text_, value);
  else AppendJsonFloat(text_, value);
}

void TraceWriter::Vector(const LuVector& v) {
  text_ += '[';
  Float(v.x);
  text_ += ',';
  Float(v.y);
  text_ += ',';
  Float(v.z);
  text_ += ']';
}

void TraceWriter::Value(const HyParameterSlot& slot) {
  const HyValue v = HyParameterSlotHost::Value(slot);
  // Each case returns; a kind without a case falls through to the null at the end, so the field
  // still has a value and the line stays valid JSON.
  switch (v.kind) {
    case HyValueKind::Float:
    case HyValueKind::Angle:
    case HyValueKind::Percentage: Float(v.f); return;
    case HyValueKind::Bool:
    case HyValueKind::Int:
    case HyValueKind::Key:
    case HyValueKind::Enum: AppendJsonInt(text_, v.i); return;
    case HyValueKind::Color:
      text_ += '[';
      Float(v.c.r);
      text_ += ',';
      Float(v.c.g);
      text_ += ',';
      Float(v.c.b);
      text_ += ',';
      Float(v.c.a);
      text_ += ']';
      return;
    case HyValueKind::Vector: Vector(v.v); return;
    // A curve is written as a string in the format of its parameter type, or as an empty string
    // when the manager does not find that type.
    case HyValueKind::Curve: {
      const HyParameterManager& types = *context_.GetParameterManager();
      const HyParameterType* type = HyParameterHost::Find(types, HyParameterSlotHost::Type(slot));
      AppendJsonString(text_, type ? HyParameterHost::Format(types, *type, v) : std::string());
      return;
    }
    case HyValueKind::Entity:
    case HyValueKind::Camera:
      if (v.object) AppendJsonString(text_, v.object->GetName());
      else text_.append("null");
      return;
  }
  text_.append("null");
}

void TraceWriter::OnBlockStart(int frame, const HyBehavior& behavior) {
  // Without locals_ a block's start leaves no line at all, and the work below is skipped.
  if (!locals_) return;
  const TraceIds::Instance ids = StartLine(frame, behavior);
  text_.append(",\"active_inputs\":[");
  const char* comma = "";
  for (int i = 0; i < behavior.GetInputCount(); ++i) {
    if (!behavior.IsInputActive(i)) continue;
    // The exchange gives an empty text the first time and a comma from then on. The index cannot
    // decide this, as inactive inputs are skipped: with only inputs 1 and 3 active, the comma
    // comes before input 3 alone.
    text_.append(std::exchange(comma, ","));
    AppendJsonString(text_, HyBehaviorHost::GetInputName(behavior, i));
  }
  text_.append("],\"enabled_params\":[");
  comma = "";
  const auto params = HyBehaviorHost::InParameters(behavior);
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (!HyBehaviorHost::IsInputParameterEnabled(behavior, static_cast<int>(i))) continue;
    text_.append(std::exchange(comma, ","));
    AppendJsonString(text_, HyParameterSlotHost::Name(params[i]));
  }
  text_.append("],\"locals\":{");
  const auto locals = HyBehaviorHost::Locals(behavior);
  // Keys resolved with the table unless the instance is not the table's.
  std::vector<std::string> made;
  std::span<const std::string> keys = ids.localKeys;
  // The span only refers to its strings, so a list made here is held in a vector that outlives the
  // loop. The sizes must match because keys and locals are read by the same index.
  if (keys.size() != locals.size()) keys = made = TraceLocalKeys(behavior);
  for (std::size_t i = 0; i < locals.size(); ++i) {
    if (i) text_ += ',';
    // The key's text already carries its quotes and colon, as the value follows it directly.
    text_.append(keys[i]);
    if (HyParameterSlotHost::HasValue(locals[i])) Value(locals[i]);
    else text_.append("null");
  }
  EndLine("}}\n");
}

void TraceWriter::OnBlockCall(int frame, const HyBehavior& behavior, int result) {
  StartLine(frame, behavior);
  text_.append(",\"result\":");
  AppendJsonInt(text_, result);
  EndLine();
}

void TraceWriter::OnOutputFired(int frame, const HyBehavior& behavior, int output) {
  StartLine(frame, behavior);
  text_.append(",\"output\":");
  // An index outside the behavior's outputs is written as a quoted number, 7 as "7", so the field
  // is a string either way.
  if (output >= 0 && output < behavior.GetOutputCount()) {
    AppendJsonString(text_, HyBehaviorHost::GetOutputName(behavior, output));
  } else {
    text_ += '"';
    AppendJsonInt(text_, output);
    text_ += '"';
  }
  EndLine();
}

void TraceWriter::OnOutputParameter(int frame, const HyBehavior& behavior, int parameter) {
  const auto& params = HyBehaviorHost::OutParameters(behavior);
  // Tested before StartLine, so a bad index leaves no half-written line in the text.
  if (parameter < 0 || static_cast<std::size_t>(parameter) >= params.size()) return;
  const HyParameterSlot& slot = params[static_cast<std::size_t>(parameter)];
  StartLine(frame, behavior);
  text_.append(",\"param\":");
  AppendJsonString(text_, HyParameterSlotHost::Name(slot));
  text_.append(",\"value\":");
  Value(slot);
  EndLine();
}

// Writes one line for each object in the scene's order, then the view's line and the active
// camera's.
void TraceWriter::OnFrameEnd(int frame) {
  for (const auto& object : context_.Scene().Objects()) {
    StartLine(frame);
    text_.append(",\"object\":");
    AppendJsonString(text_, object->GetName());
    text_.append(",\"class\":");
    AppendJsonString(text_, ClassNamesOf(object->GetClassId()).key);
    // The class test is what makes the cast below valid; an object that is not a 3D entity gets
    // only its name and class.
    if (HyIsChildClassOf(object.get(), HYCID_3DENTITY)) {
      const auto& entity = static_cast<const Hy3dEntity&>(*object);
      LuVector forward, up;
      entity.GetAxes(&forward, &up, nullptr, nullptr);
      text_.append(",\"position\":");
      Vector(entity.GetWorldPosition());
      text_.append(",\"forward\":");
      Vector(forward);
      text_.append(",\"up\":");
      Vector(up);
    }
    if (HyIsChildClassOf(object.get(), HYCID_CAMERA)) {
      const auto& camera = static_cast<const HyCamera&>(*object);
      // Only a target camera can have a target; for other cameras, and for one with none set, the
      // field is null.
      const Hy3dEntity* target = HyIsChildClassOf(&camera, HYCID_TARGETCAMERA)
                                     ? static_cast<const HyTargetCamera&>(camera).GetCameraTarget()
                                     : nullptr;
      text_.append(",\"fov\":");
      Float(camera.GetFieldOfView());
      text_.append(",\"near\":");
      Float(camera.GetNearClip());
      text_.append(",\"far\":");
      Float(camera.GetFarClip());
      text_.append(",\"projection\":");
      AppendJsonInt(text_, camera.GetProjectionMode());
      text_.append(",\"ortho_zoom\":");
      Float(camera.GetOrthographicZoom());
      text_.append(",\"target\":");
      if (target) AppendJsonString(text_, target->GetName());
      else text_.append("null");
    }
    EndLine();
  }
  // The pose the frame's picture is drawn from: a block's view (a blend), else the active camera's.
  HyViewPose view;
  StartLine(frame);
  text_.append(",\"view\":");
  // The pose is read only when GetView reports one; otherwise the line says null.
  if (context_.RenderContext().GetView(&view)) {
    text_.append("{\"position\":");
    Vector(view.position);
    text_.append(",\"forward\":");
    Vector(view.forward);
    text_.append(",\"up\":");
    Vector(view.up);
    text_.append(",\"fov\":");
    Float(view.fov);
    // The first brace closes the view, the second the line.
    EndLine("}}\n");
  } else {
    EndLine("null}\n");
  }
  const HyCamera* active = context_.RenderContext().GetActiveCamera();
  StartLine(frame);
  text_.append(",\"active_camera\":");
  if (active) AppendJsonString(text_, active->GetName());
  else text_.append("null");
  EndLine();
  // Hands over the rest whatever its size, so no text of this frame waits for the next one.
  Write();
  // Set after the frame's last line, since StartLine compares against it to notice a scene built
  // again.
  ended_ = frame;
  frame_ = -1;
}

// Observers are called in the list's order, here and in the callbacks below.
void ObserverList::OnBlockStart(int frame, const HyBehavior& behavior) {
  for (HyFrameObserver* o : observers_) o->OnBlockStart(frame, behavior);
}
void ObserverList::OnBlockCall(int frame, const HyBehavior& behavior, int result) {
  for (HyFrameObserver* o : observers_) o->OnBlockCall(frame, behavior, result);
}
void ObserverList::OnOutputFired(int frame, const HyBehavior& behavior, int output) {
  for (HyFrameObserver* o : observers_) o->OnOutputFired(frame, behavior, output);
}
void ObserverList::OnOutputParameter(int frame, const HyBehavior& behavior, int parameter) {
  for (HyFrameObserver* o : observers_) o->OnOutputParameter(frame, behavior, parameter);
}
void ObserverList::OnFrameEnd(int frame) {
  for (HyFrameObserver* o : observers_) o->OnFrameEnd(frame);
  // Changes only after every observer has returned from the frame's end.
  last_frame_ended_ = frame;
}
