// Hover: moves the 3D entity that owns the block up and down around the
// height it had when "On" arrived, along a sine of "Height" and "Period".
#include "Hover.h"

#include <cmath>
#include <numbers>

#include "hy2/Hy2.h"

namespace {

// Positions in declared order: the host addresses everything by position.
enum Input { kOn, kOff };
enum Output { kExitOn, kExitOff };
enum InParameter { kHeight, kPeriod };
enum Local { kElapsed };  // milliseconds since "On": the block's state lives in the instance

// The height above the start at a time since "On".
float Offset(float height, float periodS, float elapsedMs) {
  return height * std::sin(2.0f * std::numbers::pi_v<float> * (elapsedMs * 0.001f) / periodS);
}

struct Wave {
  float height;
  float periodS;
};

// The parameters, each with a fallback stored first: the host leaves it when
// it has no value to give (a parameter linked to an output that never wrote).
Wave ReadWave(const HyBehavior& behavior) {
  Wave wave{0.5f, 2.0f};
  behavior.GetInputParameterValue(kHeight, &wave.height);
  behavior.GetInputParameterValue(kPeriod, &wave.periodS);
  return wave;
}

int Hover(const HyBehaviorContext& context) {
  HyBehavior* behavior = context.Behavior;
  auto* entity = static_cast<Hy3dEntity*>(behavior->GetTarget());
  // Declared for 3D entities, the host attaches the block to nothing else;
  // the check covers an instance of the scene itself, which has no target.
  if (!HyIsChildClassOf(entity, HYCID_3DENTITY)) return HYERR_NOTARGET;

  float elapsed = 0.0f;
  behavior->GetLocalParameterValue(kElapsed, &elapsed);
  const Wave wave = ReadWave(*behavior);
  // A period that is not positive has no wave: the entity stays where it is.
  const bool waves = wave.periodS > 0.0f;
  const float before = waves ? Offset(wave.height, wave.periodS, elapsed) : 0.0f;

  if (behavior->IsInputActive(kOff)) {
    // Back to the start height, then done until "On" comes again.
    entity->TranslateXYZ(0.0f, -before, 0.0f);
    behavior->ActivateInput(kOff, false);
    behavior->ActivateOutput(kExitOff);
    const float zero = 0.0f;
    behavior->SetLocalParameterValue(kElapsed, &zero);
    return HYBR_OK;
  }
  if (behavior->IsInputActive(kOn)) {
    behavior->ActivateInput(kOn, false);
    behavior->ActivateOutput(kExitOn);
  }

  elapsed += context.DeltaTime;
  const float after = waves ? Offset(wave.height, wave.periodS, elapsed) : 0.0f;
  // By the change of the offset, in the world's frame: whatever else moves
  // the entity keeps its effect.
  entity->TranslateXYZ(0.0f, after - before, 0.0f);
  behavior->SetLocalParameterValue(kElapsed, &elapsed);
  return HYBR_ACTIVATENEXTFRAME;  // called again next frame, until "Off"
}

// The scene was reset to its start: the entity goes back to its start height
// and the wave starts again from there.
int HoverCallback(const HyBehaviorContext& context) {
  if (context.CallbackMessage != HYMSG_RESET) return HYBR_OK;
  HyBehavior* behavior = context.Behavior;
  float elapsed = 0.0f;
  behavior->GetLocalParameterValue(kElapsed, &elapsed);
  const Wave wave = ReadWave(*behavior);
  auto* entity = static_cast<Hy3dEntity*>(behavior->GetTarget());
  if (HyIsChildClassOf(entity, HYCID_3DENTITY) && wave.periodS > 0.0f)
    entity->TranslateXYZ(0.0f, -Offset(wave.height, wave.periodS, elapsed), 0.0f);
  const float zero = 0.0f;
  behavior->SetLocalParameterValue(kElapsed, &zero);
  return HYBR_OK;
}

}  // namespace

int CreateHover(HyBehaviorPrototype** prototype) {
  HyBehaviorPrototype* created = CreateHyBehaviorPrototype(kHoverName);
  if (!created) return HY_CREATE_NOPROTOTYPE;
  // The order of each kind is the block's interface: positions, not names,
  // address them (the enums above).
  created->DeclareInput("On");
  created->DeclareInput("Off");
  created->DeclareOutput("Exit On");
  created->DeclareOutput("Exit Off");
  created->DeclareInParameter("Height", HYP_FLOAT, "0.5");    // world units
  created->DeclareInParameter("Period (s)", HYP_FLOAT, "2");  // seconds per wave
  created->DeclareLocalParameter(nullptr, HYP_FLOAT);         // elapsed ms; starts at 0
  created->SetFlags(1);
  created->SetFunction(Hover);
  created->SetBehaviorFlags(HYBEHAVIOR_TARGETABLE);  // acts on the entity that owns it
  created->SetBehaviorCallbackFct(HoverCallback, HYMASK_RESET, nullptr);
  *prototype = created;
  return HY_CREATE_OK;
}
