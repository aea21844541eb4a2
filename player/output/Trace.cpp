#include "player/output/Trace.h"

#include <algorithm>
#include <utility>

#include "player/ClassNames.h"
#include "player/output/JsonText.h"

std::string JsonParameterValue(const HyParameterManager& types, const HyParameterSlot& slot) {
  const HyValue v = slot.Value();
  switch (v.kind) {
    case HyValueKind::Float:
    case HyValueKind::Angle:
    case HyValueKind::Percentage: return JsonFloat(v.f);
    case HyValueKind::Bool:
    case HyValueKind::Int:
    case HyValueKind::Key:
    case HyValueKind::Enum: return std::to_string(v.i);
    case HyValueKind::Color: return JsonFloats({v.c.r, v.c.g, v.c.b, v.c.a});
    case HyValueKind::Vector: return JsonVector(v.v);
    case HyValueKind::Curve: {
      const HyParameterType* type = types.Find(slot.Type());
      return JsonString(type ? types.Format(*type, v) : std::string());
    }
    case HyValueKind::Entity:
    case HyValueKind::Camera: return v.object ? JsonString(v.object->GetName()) : "null";
  }
  return "null";
}

std::string TraceWriter::Head(int frame, const HyBehavior& behavior) const {
  return "{\"frame\":" + std::to_string(frame) + ",\"behavior\":" + JsonString(scene_.IdOf(behavior));
}

void TraceWriter::OnBlockStart(int frame, const HyBehavior& behavior) {
  if (!locals_) return;
  out_ << Head(frame, behavior) << ",\"active_inputs\":[";
  const char* comma = "";
  for (int i = 0; i < behavior.GetInputCount(); ++i)
    if (behavior.IsInputActive(i)) out_ << std::exchange(comma, ",") << JsonString(behavior.GetInputName(i));
  out_ << "],\"enabled_params\":[";
  comma = "";
  const auto params = behavior.InParameters();
  for (std::size_t i = 0; i < params.size(); ++i)
    if (behavior.IsInputParameterEnabled(static_cast<int>(i)))
      out_ << std::exchange(comma, ",") << JsonString(params[i].Name());
  out_ << "],\"locals\":{";
  const auto locals = behavior.Locals();
  for (std::size_t i = 0; i < locals.size(); ++i) {
    // By name; by "#index" where the name is empty or an earlier local has it.
    const std::string& name = locals[i].Name();
    const bool named = !name.empty() && std::none_of(locals.begin(), locals.begin() + static_cast<std::ptrdiff_t>(i),
                                                     [&](const HyParameterSlot& l) { return l.Name() == name; });
    std::string key = "#";
    if (named) key = name;
    else key.append(std::to_string(i));
    out_ << (i ? "," : "") << JsonString(key) << ":"
         << (locals[i].HasValue() ? JsonParameterValue(*context_.GetParameterManager(), locals[i]) : "null");
  }
  out_ << "}}\n";
}

void TraceWriter::OnBlockCall(int frame, const HyBehavior& behavior, int result) {
  out_ << Head(frame, behavior) << ",\"result\":" << result << "}\n";
}

void TraceWriter::OnOutputFired(int frame, const HyBehavior& behavior, int output) {
  const std::string name =
      output >= 0 && output < behavior.GetOutputCount() ? behavior.GetOutputName(output) : std::to_string(output);
  out_ << Head(frame, behavior) << ",\"output\":" << JsonString(name) << "}\n";
}

void TraceWriter::OnOutputParameter(int frame, const HyBehavior& behavior, int parameter) {
  const auto& params = behavior.OutParameters();
  if (parameter < 0 || static_cast<std::size_t>(parameter) >= params.size()) return;
  const HyParameterSlot& slot = params[static_cast<std::size_t>(parameter)];
  out_ << Head(frame, behavior) << ",\"param\":" << JsonString(slot.Name())
       << ",\"value\":" << JsonParameterValue(*context_.GetParameterManager(), slot) << "}\n";
}

void TraceWriter::OnFrameEnd(int frame) {
  const std::string head = "{\"frame\":" + std::to_string(frame);
  for (const auto& object : context_.Scene().Objects()) {
    out_ << head << ",\"object\":" << JsonString(object->GetName())
         << ",\"class\":" << JsonString(ClassNamesOf(object->GetClassId()).key);
    if (HyIsChildClassOf(object.get(), HYCID_3DENTITY)) {
      const auto& entity = static_cast<const Hy3dEntity&>(*object);
      LuVector forward, up;
      entity.GetAxes(&forward, &up, nullptr, nullptr);
      out_ << ",\"position\":" << JsonVector(entity.GetWorldPosition()) << ",\"forward\":" << JsonVector(forward)
           << ",\"up\":" << JsonVector(up);
    }
    if (HyIsChildClassOf(object.get(), HYCID_CAMERA)) {
      const auto& camera = static_cast<const HyCamera&>(*object);
      const Hy3dEntity* target = HyIsChildClassOf(&camera, HYCID_TARGETCAMERA)
                                     ? static_cast<const HyTargetCamera&>(camera).GetCameraTarget()
                                     : nullptr;
      out_ << ",\"fov\":" << JsonFloat(camera.GetFieldOfView()) << ",\"near\":" << JsonFloat(camera.GetNearClip())
           << ",\"far\":" << JsonFloat(camera.GetFarClip()) << ",\"projection\":" << camera.GetProjectionMode()
           << ",\"ortho_zoom\":" << JsonFloat(camera.GetOrthographicZoom())
           << ",\"target\":" << (target ? JsonString(target->GetName()) : "null");
    }
    out_ << "}\n";
  }
  // The pose the frame's picture is drawn from: a block's view (a blend), else the active camera's.
  HyViewPose view;
  out_ << head << ",\"view\":";
  if (context_.RenderContext().GetView(&view))
    out_ << "{\"position\":" << JsonVector(view.position) << ",\"forward\":" << JsonVector(view.forward)
         << ",\"up\":" << JsonVector(view.up) << ",\"fov\":" << JsonFloat(view.fov) << "}}\n";
  else out_ << "null}\n";
  const HyCamera* active = context_.RenderContext().GetActiveCamera();
  out_ << head << ",\"active_camera\":" << (active ? JsonString(active->GetName()) : "null") << "}\n";
}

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
  last_frame_ended_ = frame;
}
