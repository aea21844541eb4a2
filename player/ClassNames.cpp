/*
 * Finds a class id's row by a linear scan of a constant table and returns a reference to it.
 */
#include "player/ClassNames.h"

#include "hy2/Hy2.h"

namespace {

constexpr ClassNames kClasses[] = {
    {HYCID_BEOBJECT, "object", "an object", "behavioural object"},
    {HYCID_3DENTITY, "entity", "an entity", "3D entity"},
    {HYCID_CAMERA, "camera", "a camera", "camera"},
    {HYCID_TARGETCAMERA, "target_camera", "a target camera", "target camera"},
};
// Its id is -1, so the id asked for cannot be read back from this row.
constexpr ClassNames kOtherClass = {-1, "object", "an object of another class", "unknown class"};

}  // namespace

const ClassNames& ClassNamesOf(int classId) {
  for (const ClassNames& c : kClasses)
    if (c.id == classId) return c;
  return kOtherClass;
}
