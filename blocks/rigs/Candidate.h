// What a Camera Priority declares and the Camera Director reads of it: the
// candidate's parameters and state, at positions both know.
#pragma once

#include "BlockPrototype.h"
#include "hy2/Hy2.h"
#include "rigs/BlendMath.h"

inline constexpr char kWentLive[] = "Went Live";
inline constexpr char kWentStandby[] = "Went Standby";

inline constexpr BlockParameter kCandidateParameters[] = {
    {"Priority", HYP_INT, "10"},  // the highest is live
    {"Blend In (ms)", HYP_FLOAT, "1000"},
    {"Blend Curve", HYP_2DCURVE, kEaseInOutCurve},
    {"Blend Style", kBlendStyleType, "Spherical"},
    {"Blend Pivot", HYP_3DENTITY, nullptr},  // none: the point both cameras look at most nearly
};
inline constexpr BlockParameter kCandidateLocals[] = {
    {"Running", HYP_BOOL, nullptr},     // on: a candidate
    {"Since", HYP_INT, nullptr},        // the order it was switched on in: the later, the higher
    {"Live", HYP_BOOL, nullptr},        // the director's choice, set by the director
    {"Shown Live", HYP_BOOL, nullptr},  // what it last fired "Went Live" or "Went Standby" for
};
inline constexpr int kCandidatePriority = PositionOf(kCandidateParameters, "Priority");
inline constexpr int kCandidateBlendIn = PositionOf(kCandidateParameters, "Blend In (ms)");
inline constexpr int kCandidateCurve = PositionOf(kCandidateParameters, "Blend Curve");
inline constexpr int kCandidateStyle = PositionOf(kCandidateParameters, "Blend Style");
inline constexpr int kCandidatePivot = PositionOf(kCandidateParameters, "Blend Pivot");
inline constexpr int kCandidateRunning = PositionOf(kCandidateLocals, "Running");
inline constexpr int kCandidateSince = PositionOf(kCandidateLocals, "Since");
inline constexpr int kCandidateLive = PositionOf(kCandidateLocals, "Live");
inline constexpr int kCandidateShownLive = PositionOf(kCandidateLocals, "Shown Live");

inline int ReadInt(const HyBehavior& behavior, int local, int fallback = 0) {
  int value = fallback;
  behavior.GetLocalParameterValue(local, &value);
  return value;
}
