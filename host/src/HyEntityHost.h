// What the host, the player and the tests do to a 3D entity beyond what a
// block may: build the hierarchy, and give an entity the shape the renderer
// draws and the scene's casts meet. Not installed.
#pragma once

#include <span>

#include "hy2/HyApi.h"
#include "hy2/HyObjects.h"

struct HY_API HyEntityHost {
  // Hierarchy. SetParent keeps the entity's world position and rotation; it
  // refuses (returns HY_ERR_REFUSED) a parent that would make a cycle, or
  // (logged) one in whose frame that position lies beyond a float.
  static Hy3dEntity* GetParent(const Hy3dEntity& e) { return e.parent_; }
  static int SetParent(Hy3dEntity& e, Hy3dEntity* parent);
  // Puts the entity below parent (null: at the top) at a position and a
  // rotation in parent's frame, reading no world placement: a loader or an
  // animation placing a hierarchy top-down pays the same for an entity deep
  // in a chain as for one at the top. The caller checks that the entity and
  // those below it stay within a float in the world. Refuses (HY_ERR_REFUSED,
  // nothing changed) a position that is not finite or a rotation not finite
  // or of length 0 (logged), and a parent that would make a cycle; the
  // rotation is stored normalised.
  static int SetLocalPlacement(Hy3dEntity& e, Hy3dEntity* parent, const LuVector& position, const HyQuat& rotation);

  // Drawing hints used by the player's renderer: the edge of a box and its colour.
  static float GetSize(const Hy3dEntity& e);
  static void SetSize(Hy3dEntity& e, float size);
  static LuColor GetColor(const Hy3dEntity& e);
  static void SetColor(Hy3dEntity& e, const LuColor& color);

  // The local box, in the entity's own frame, as its least and greatest
  // corners: the one SetLocalBox gave (a model's mesh; a box with min above
  // max on any axis is empty: a model's node with no mesh), else the box of
  // edge GetSize() about the origin. Cameras have none. GetLocalBox returns
  // false, writing nothing, for no box.
  static void SetLocalBox(Hy3dEntity& e, const LuVector& min, const LuVector& max);
  static bool HasBoxOfItsOwn(const Hy3dEntity& e);  // set by SetLocalBox, not from the size
  static bool GetLocalBox(const Hy3dEntity& e, LuVector* min, LuVector* max);
  // A model's triangles in the entity's own frame, three corners each (a
  // corner left over is ignored), for the scene's ray casts. The storage is
  // the caller's (the player's model data), never copied: it must stay in
  // place while the entity holds it. An empty span sets none; ray casts then
  // meet the local box.
  static void SetLocalTriangles(Hy3dEntity& e, std::span<const LuVector> corners);
  static std::span<const LuVector> GetLocalTriangles(const Hy3dEntity& e);
};
