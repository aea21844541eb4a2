// A facing turned towards a wanted way with a time constant, along the great
// circle, the wanted way itself going round meanwhile: shared by the rigs
// that turn an entity with damping (Smooth Look At, Camera Path's look ahead).
#pragma once

#include <cmath>

#include "hy2/HyObjects.h"
#include "rigs/Smoothing.h"

// The unit forward direction turned by share of its angle to wanted (unit),
// along the great circle between them.
inline LuVector TurnTowards(const LuVector& forward, const LuVector& right, const LuVector& wanted, float share) {
  const float cosine = Dot(forward, wanted);
  LuVector across = wanted - forward * cosine;  // towards wanted, across forward
  const float sine = Magnitude(across);
  if (sine > 1e-6f) {
    across = across * (1.0f / sine);
  } else if (cosine > 0.0f) {
    return wanted;
  } else {
    across = right;  // straight behind, where every great circle leads: turn through the right, about up as LookAt does
  }
  const float angle = std::atan2(sine, cosine) * share;
  return forward * std::cos(angle) + across * std::sin(angle);
}

// v turned about the unit axis by angle (radians): Rodrigues' formula.
inline LuVector TurnAbout(const LuVector& v, const LuVector& axis, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

// The shares of the turn over ms milliseconds with the time constant tau
// (seconds) towards a way that moved evenly over them (FrameLagOf): "closed"
// of the angle to where it is now, then "back" of its own move over the frame
// turned back, so a target going round at a steady rate is trailed by that
// rate times tau at any frame time.
struct TurnShares {
  float closed, back;
};
inline TurnShares TurnSharesOf(float ms, float tau) {
  const FrameLag lag = FrameLagOf(ms, tau);
  return {lag.closed, lag.behind - (1.0f - lag.closed)};
}

// The way to face this frame: closed of the way round from where the owner
// faces to wanted (unit), less back of the way wanted went round since the
// last frame (lastWay: the unit way then).
inline LuVector Partway(const Hy3dEntity& owner, const LuVector& wanted, const LuVector& lastWay,
                        const TurnShares& shares) {
  LuVector forward, right;
  owner.GetAxes(&forward, nullptr, &right);
  forward = TurnTowards(forward, right, wanted, shares.closed);
  const LuVector axis = Cross(wanted, lastWay);  // turns wanted towards lastWay
  const float sine = Magnitude(axis);
  if (sine > 1e-6f)
    forward = TurnAbout(forward, axis * (1.0f / sine), std::atan2(sine, Dot(wanted, lastWay)) * shares.back);
  return forward;
}
