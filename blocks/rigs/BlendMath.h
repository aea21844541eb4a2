// The blend between two camera poses that Blend To Camera and the Camera
// Director share: its styles ("Blend Style"), the pivot a curved blend turns
// about, and a picture in motion that a blend may start from so that an
// interrupted blend carries on at the speed it had.
#pragma once

#include "hy2/HyRender.h"
#include "hy2/HyTypes.h"

// "Blend Style": the labels and their values.
inline constexpr HyGUID kBlendStyleType{0x6A1F0C60, 0x3B7E5A60};
inline constexpr char kBlendStyleName[] = "Blend Style";
inline constexpr char kBlendStyleLabels[] = "Linear=0,Spherical=1,Cylindrical=2";
enum BlendStyle : int { kBlendLinear = 0, kBlendSpherical = 1, kBlendCylindrical = 2 };

// The blends' default pace: 3x^2 - 2x^3 at these points, at rest at both ends.
inline constexpr char kEaseInOutCurve[] =
    "0,0;0.02,0.001184;0.1,0.028;0.25,0.15625;0.75,0.84375;0.9,0.972;0.98,0.998816;1,1";

// A picture and how fast it changes: world units a second, radians a second
// about a world axis (the turn's direction, its length the speed), and
// radians of field of view a second.
struct MovingView {
  HyViewPose pose;
  LuVector velocity, turn;
  float fovRate = 0.0f;
};

// Where a moving view stands after tS seconds of a blend of durationS: it
// keeps its rates at first and comes to rest at the blend's end (each rate r
// moves it r (t - t^2 / 2d)), so a blend from it starts at its speed.
HyViewPose Coast(const MovingView& view, float tS, float durationS);

// The view now, with the rates that took the picture from before to now over
// ms milliseconds (before's rates for a frame of no time).
MovingView Moved(const MovingView& before, const HyViewPose& now, float ms);

// The point the two lines of sight pass nearest: the middle of the shortest
// segment between them when it lies ahead of both; else the middle of the
// points each looks at as far ahead as the two stand apart (1 unit when
// together).
LuVector DefaultPivot(const HyViewPose& a, const HyViewPose& b);

// The picture at weight between from (0) and to (1). Linear: position and
// field of view interpolated, orientation along the shortest rotation.
// Spherical: the distance and direction from pivot interpolated; Cylindrical:
// the same about the vertical through pivot, the height straight. Both aim as
// each pose aims relative to the pivot, level (up in the plane of world up and
// forward) with each pose's roll interpolated, so the pivot stays in view and
// two level poses blend level. The field of view is to's unless blendFov.
HyViewPose BlendStyled(const HyViewPose& from, const HyViewPose& to, float weight, int style, const LuVector& pivot,
                       bool blendFov);
