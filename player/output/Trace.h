// The run's trace: JSON Lines telling what happened in each frame, with floats
// in their shortest round-trip form so two runs compare line for line.
//
//   {"frame","behavior","active_inputs","locals"}   with locals: before each block call
//   {"frame","behavior","result"}            one per block call
//   {"frame","behavior","output"}            one per fired output
//   {"frame","behavior","param","value"}     one per written output parameter
//   {"frame","object","class","position","forward","up"[,"fov","near","far",
//    "projection","ortho_zoom","target"]}    one per object, after aiming
//   {"frame","active_camera"}                one per frame, last
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "hy2/Hy2.h"
#include "player/scene/Scene.h"
#include "HyFrameObserver.h"
#include "HyHostContext.h"

// A parameter's value as JSON: numbers as the block reads them (radians,
// fractions), vectors and colours as arrays, objects by name (null for none),
// curves in their text form.
std::string JsonParameterValue(const HyParameterManager& types, const HyParameterSlot& slot);

class TraceWriter final : public HyFrameObserver {
 public:
  // locals: each block call is preceded by the instance's active inputs and
  // its locals (settings included) as the block finds them.
  TraceWriter(std::ostream& out, HyHostContext& context, const Scene& scene, bool locals = false)
      : out_(out), context_(context), scene_(scene), locals_(locals) {}

  void OnBlockStart(int frame, const HyBehavior& behavior) override;
  void OnBlockCall(int frame, const HyBehavior& behavior, int result) override;
  void OnOutputFired(int frame, const HyBehavior& behavior, int output) override;
  void OnOutputParameter(int frame, const HyBehavior& behavior, int parameter) override;
  void OnFrameEnd(int frame) override;

 private:
  std::string Head(int frame, const HyBehavior& behavior) const;

  std::ostream& out_;
  HyHostContext& context_;
  const Scene& scene_;
  bool locals_;
};

// Hands every call on to several observers, in order.
class ObserverList final : public HyFrameObserver {
 public:
  void Add(HyFrameObserver* observer) { observers_.push_back(observer); }
  bool Empty() const { return observers_.empty(); }
  // The number of the last frame whose end the observers took; -1 before the first.
  int LastFrameEnded() const { return last_frame_ended_; }

  void OnBlockStart(int frame, const HyBehavior& behavior) override;
  void OnBlockCall(int frame, const HyBehavior& behavior, int result) override;
  void OnOutputFired(int frame, const HyBehavior& behavior, int output) override;
  void OnOutputParameter(int frame, const HyBehavior& behavior, int parameter) override;
  void OnFrameEnd(int frame) override;

 private:
  std::vector<HyFrameObserver*> observers_;
  int last_frame_ended_ = -1;
};
