// The picture a rig draws (Blend To Camera, the Camera Director), kept in its
// first locals so that a rig taking the view over can find the holder through
// the host and start from where the picture is, at the speed it moves.
#pragma once

#include <iterator>

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/BlendMath.h"
#include "rigs/Rigs.h"

// The locals such a rig declares first, in this order.
inline constexpr BlockParameter kLiveLocals[] = {
    {"Live Position", HYP_VECTOR, nullptr},
    {"Live Forward", HYP_VECTOR, nullptr},
    {"Live Up", HYP_VECTOR, nullptr},
    {"Live Field Of View", HYP_FLOAT, nullptr},
    {"Live Velocity", HYP_VECTOR, nullptr},
    {"Live Turn", HYP_VECTOR, nullptr},
    {"Live Field Of View Rate", HYP_FLOAT, nullptr},
    {"Elapsed (ms)", HYP_FLOAT, nullptr},  // of the blend under way
    {"From Camera", HYP_CAMERA, nullptr},  // the camera it blends away from, or none
};
inline constexpr int kLiveCount = static_cast<int>(std::size(kLiveLocals));
inline constexpr int kLivePosition = PositionOf(kLiveLocals, "Live Position");
inline constexpr int kLiveForward = PositionOf(kLiveLocals, "Live Forward");
inline constexpr int kLiveUp = PositionOf(kLiveLocals, "Live Up");
inline constexpr int kLiveFov = PositionOf(kLiveLocals, "Live Field Of View");
inline constexpr int kLiveVelocity = PositionOf(kLiveLocals, "Live Velocity");
inline constexpr int kLiveTurn = PositionOf(kLiveLocals, "Live Turn");
inline constexpr int kLiveFovRate = PositionOf(kLiveLocals, "Live Field Of View Rate");
inline constexpr int kLiveElapsed = PositionOf(kLiveLocals, "Elapsed (ms)");
inline constexpr int kLiveFromCamera = PositionOf(kLiveLocals, "From Camera");

// A moving view kept in seven locals from first on: position, forward, up,
// field of view, velocity, turn and field of view rate.
inline MovingView ReadMovingView(const HyBehavior& behavior, int first) {
  MovingView view;
  behavior.GetLocalParameterValue(first, &view.pose.position);
  behavior.GetLocalParameterValue(first + 1, &view.pose.forward);
  behavior.GetLocalParameterValue(first + 2, &view.pose.up);
  behavior.GetLocalParameterValue(first + 3, &view.pose.fov);
  behavior.GetLocalParameterValue(first + 4, &view.velocity);
  behavior.GetLocalParameterValue(first + 5, &view.turn);
  behavior.GetLocalParameterValue(first + 6, &view.fovRate);
  return view;
}
inline void WriteMovingView(HyBehavior& behavior, int first, const MovingView& view) {
  behavior.SetLocalParameterValue(first, &view.pose.position);
  behavior.SetLocalParameterValue(first + 1, &view.pose.forward);
  behavior.SetLocalParameterValue(first + 2, &view.pose.up);
  behavior.SetLocalParameterValue(first + 3, &view.pose.fov);
  behavior.SetLocalParameterValue(first + 4, &view.velocity);
  behavior.SetLocalParameterValue(first + 5, &view.turn);
  behavior.SetLocalParameterValue(first + 6, &view.fovRate);
}
static_assert(kLiveFovRate == kLivePosition + 6);
inline MovingView ReadLive(const HyBehavior& behavior) { return ReadMovingView(behavior, kLivePosition); }
inline void WriteLive(HyBehavior& behavior, const MovingView& view) { WriteMovingView(behavior, kLivePosition, view); }

// The rig holding the view, or null when none of these rigs does.
inline HyBehavior* ViewHolder(const HyBehaviorContext& context) {
  struct Search {
    const HyRenderContext* render;
    HyBehavior* holder;
  } search{context.CurrentRenderContext, nullptr};
  if (!context.Context || !search.render || !search.render->ViewClaimed()) return nullptr;
  const auto visit = [](HyBehavior& behavior, void* argument) {
    auto& s = *static_cast<Search*>(argument);
    if (s.render->HoldsView(&behavior)) s.holder = &behavior;
  };
  for (const char* name : {kBlendToCameraName, kCameraDirectorName})
    context.Context->ForEachBehavior(name, visit, &search);
  return search.holder;
}

// A duration no blend reaches, for a picture that keeps its rates.
inline constexpr float kForever = 1e30f;

// What a blend taking the view over starts from: the holder's picture with
// its rates; else the picture last drawn, at rest. False when the view is not
// claimed or nothing was drawn.
inline bool LiveView(const HyBehaviorContext& context, MovingView& view, const HyBehavior** holder) {
  HyRenderContext* render = context.CurrentRenderContext;
  if (!render || !render->ViewClaimed()) return false;
  if (const HyBehavior* found = ViewHolder(context)) {
    view = ReadLive(*found);
    if (holder) *holder = found;
    // The holder has not drawn this frame yet (its picture is the one last
    // drawn): this frame's picture is a frame further on at its rates.
    HyViewPose drawn;
    if (render->GetLastView(&drawn) && drawn.position == view.pose.position)
      view = Moved(view, Coast(view, context.DeltaTime * 0.001f, kForever), context.DeltaTime);
    return true;
  }
  view = MovingView{};
  return render->GetLastView(&view.pose);
}

// The time a blend back to `to` takes when it reverses the holder's blend
// (one from `to`): the time that blend has run; else duration.
inline float ReversedDuration(const HyBehavior* holder, const HyCamera* to, float duration) {
  if (!holder || !to) return duration;
  HyBeObject* from = nullptr;
  holder->GetLocalParameterValue(kLiveFromCamera, &from);
  if (from != to) return duration;
  float elapsed = duration;
  holder->GetLocalParameterValue(kLiveElapsed, &elapsed);
  return elapsed < duration ? elapsed : duration;
}
