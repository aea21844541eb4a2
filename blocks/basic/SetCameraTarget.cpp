// Set Camera Target: makes a plain 3D entity the target of a target camera,
// once per activation of "In". Instances stored with version 0x1000 keep the
// older behaviour instead: they move the camera's current target entity onto
// the given entity's world position and leave the assignment alone.
#include "BlockPrototype.h"
#include "Blocks.h"
#include "hy2/Hy2.h"

namespace {

constexpr const char* kInputs[] = {kIn};
constexpr const char* kOutputs[] = {kOut};
constexpr BlockParameter kInParameters[] = {
    {"Target", HYP_3DENTITY, nullptr},
};
constexpr int kInputIn = PositionOf(kInputs, kIn);
constexpr int kOutputOut = PositionOf(kOutputs, kOut);
constexpr int kTarget = PositionOf(kInParameters, "Target");

// Only this stored version (4096, not 0x10000) selects the older behaviour.
constexpr int kMovesTargetVersion = 0x1000;

int SetCameraTarget(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  HyTargetCamera* camera = AsTargetCamera(behavior->GetTarget());
  if (!camera) return HYERR_NOTARGET;

  behavior->ActivateInput(kInputIn, false);
  behavior->ActivateOutput(kOutputOut, true);

  HyBeObject* object = behavior->GetInputParameterObject(kTarget);
  if (!object) return HYBR_OK;

  if (behavior->GetVersion() == kMovesTargetVersion) {
    // Any entity's position will do here, cameras included; an object that is
    // no 3D entity at all has no position, so nothing moves.
    const Hy3dEntity* entity = AsEntity(object);
    Hy3dEntity* targetEntity = camera->GetCameraTarget();
    if (!entity || !targetEntity) return HYBR_OK;
    LuVector position(0.0f, 0.0f, 0.0f);
    entity->GetPosition(&position, nullptr);
    targetEntity->SetPosition(position, nullptr, false);
    return HYBR_OK;
  }

  // Exactly a plain 3D entity: cameras and other derived classes are ignored.
  if (object->GetClassId() == HYCID_3DENTITY) camera->SetCameraTarget(static_cast<Hy3dEntity*>(object));
  return HYBR_OK;
}

constexpr BlockPrototype kPrototype{kSetCameraTargetName, kInputs, kOutputs,        {},
                                    kInParameters,        {},      SetCameraTarget, true};

}  // namespace

int CreateSetCameraTarget(HyBehaviorPrototype** prototype) { return BuildPrototype(prototype, kPrototype); }
