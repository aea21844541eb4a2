// The engine context as a block sees it: the host's managers and its scene.
// What the host itself keeps in the context (the render context, the block
// instances, the frame loop) lives behind it, in the host's own class, so that
// a service the host gains later leaves this layout as it is.
#pragma once

#include <string_view>

#include "hy2/HyApi.h"
#include "hy2/HyInput.h"
#include "hy2/HyParameter.h"
#include "hy2/HyScene.h"
#include "hy2/HyTypes.h"

class HyBehavior;

class HY_API HyContext {
 public:
  HyContext(const HyContext&) = delete;
  HyContext& operator=(const HyContext&) = delete;

  // [load, block] The context's own manager, never null.
  HyParameterManager* GetParameterManager() { return parameters_; }
  // [load, block] The context's manager of that identifier, or null when it has none.
  // The input manager inline: an orbit asks for it every frame.
  HyBaseManager* GetManagerByGuid(HyGUID guid) { return guid == input_->GetGuid() ? input_ : OtherManager(guid); }
  // [block] The scene, for its queries (HyScene::RayCast); the context owns it.
  const HyScene& GetScene() const { return *scene_; }
  // [block] Hands every block instance made from the prototype of that name
  // to visit, with argument, in order of creation: how blocks that work
  // together (a director and its candidate cameras, say) find each other
  // without state of their own. visit must create no instance.
  void ForEachBehavior(std::string_view prototypeName, void (*visit)(HyBehavior& behavior, void* argument),
                       void* argument) const;

 protected:
  // Only the host makes a context: the managers and the scene are its own.
  HyContext(HyParameterManager& parameters, HyInputManager& input, const HyScene& scene)
      : parameters_(&parameters), input_(&input), scene_(&scene) {}
  ~HyContext() = default;

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  // The managers beside the input manager (none yet), out of line so that
  // modules built today find those the host gains later.
  HyBaseManager* OtherManager(HyGUID guid);

  HyParameterManager* parameters_;
  HyInputManager* input_;
  const HyScene* scene_;
};
