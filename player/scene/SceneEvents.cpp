// Applying a scene's values and events to the context while it runs.
#include "player/scene/Scene.h"
#include "HyParameterSlotHost.h"
#include "HyBehaviorHost.h"

// The index is used unchecked for both the settings and the input parameters, so it must already
// be valid for this block instance.
void ApplySceneValue(const SceneValue& value) {
  HyParameterSlot& slot = value.setting
                              ? HyBehaviorHost::Locals(*value.behavior)[static_cast<std::size_t>(value.index)]
                              : HyBehaviorHost::InParameters(*value.behavior)[static_cast<std::size_t>(value.index)];
  // Settings are never linked; an input given a text or unset reads its own value again.
  const auto link = [&](const HyParameterSlot* source) {
    if (!value.setting) HyBehaviorHost::LinkInParameter(*value.behavior, value.index, source);
  };
  switch (value.kind) {
    case SceneValue::Kind::Text:
      HyParameterSlotHost::Assign(slot, value.value);
      link(nullptr);
      break;
    case SceneValue::Kind::Source:
      // Only the link changes here; the input's own slot is not written.
      link(&HyBehaviorHost::OutParameters(*value.source)[static_cast<std::size_t>(value.sourceIndex)]);
      break;
    case SceneValue::Kind::Unset:
      HyParameterSlotHost::SetHasValue(slot, false);
      link(nullptr);
      break;
  }
}

// The order matters: an input in both trigger lists ends switched off, and a key in both key lists
// ends up released.
void ApplySceneEvent(const SceneEvent& event, const Scene& scene, HyHostContext& context) {
  const auto triggers = [&](const std::vector<SceneTrigger>& list, bool on) {
    for (const SceneTrigger& t : list) {
      // The input is looked up by name each time the event fires, since a block can drop inputs
      // while running; a missing one skips only that trigger.
      const int index = HyBehaviorHost::FindInput(*t.behavior, t.name);
      if (index < 0) {
        context.Log().Error(scene.path + ": " + event.place + ": " + t.text +
                            " is gone (the block removed it); skipped");
        continue;
      }
      t.behavior->ActivateInput(index, on);
    }
  };
  triggers(event.activate, true);
  triggers(event.deactivate, false);
  HyHostInput& input = context.Input();
  for (const int code : event.keysDown) input.SetKeyDown(code, true);
  for (const int code : event.keysUp) input.SetKeyDown(code, false);
  if (event.mouse) input.AddMouseMotion(event.mouse->x, event.mouse->y, event.mouse->z);
  if (event.joystick) {
    if (event.joystick->axes) input.SetJoystickAxes(event.joystick->index, *event.joystick->axes);
    // Every button is written, so a clear bit releases its button: a mask of 5 presses buttons 0
    // and 2 and releases the others.
    if (event.joystick->buttons)
      for (int b = 0; b < HyInputManager::kJoystickButtons; ++b)
        input.SetJoystickButton(event.joystick->index, b, (*event.joystick->buttons >> b) & 1u);
  }
  for (const SceneValue& value : event.set) ApplySceneValue(value);
  // Sent after the values above are applied, so the block finds its new settings when told of the
  // edit; setBehavior must be non-null here.
  if (event.settingsEdited) context.SendMessage(*event.setBehavior, HYMSG_SETTINGSEDITED);
  // A message without a behavior goes to all of them.
  if (event.message) {
    if (event.message->behavior) context.SendMessage(*event.message->behavior, event.message->code);
    else context.SendMessageToAll(event.message->code);
  }
  if (event.move) ApplySceneMove(*event.move);
}
