// Pins the layouts that plug-in modules compile against.
//
// A module compiles in the host's inline accessors, and with them the sizes
// of the host's objects and the offsets of the members those accessors read.
// Each of those is pinned here for the ABI version in the soname
// (libhy2.so.N). When a pin fails, the change breaks every module built for
// this version: raise HY2_ABI_VERSION (the top CMakeLists.txt), then write the
// new values and the new version below. A change that keeps every pin keeps
// the ABI.
#include <cstddef>

#include "HyLink.h"
#include "HyParameterHost.h"
#include "hy2/Hy2.h"
#include "hy2/HyContext.h"
#include "hy2/HyScene.h"
#include "hy2/HyVersion.h"

// The offsets of members of classes with private members and base classes:
// GCC and Clang give them as laid out, which is what is pinned.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static_assert(HY2_ABI_VERSION == 2, "the layouts pinned below are ABI 2's: pin the new version's layouts");
static_assert(sizeof(void*) == 8, "the layouts are pinned for 64-bit targets");

#define HY_PIN_SIZE(type, size, align)                              \
  static_assert(sizeof(type) == (size) && alignof(type) == (align), \
                #type " changed size or alignment: raise HY2_ABI_VERSION")
#define HY_PIN(type, member, offset) \
  static_assert(offsetof(type, member) == (offset), #type "::" #member " moved: raise HY2_ABI_VERSION")

// A friend of each pinned class, so that its private members can be named.
struct HyAbiLayout {
  // HyGUID
  HY_PIN_SIZE(HyGUID, 8, 4);
  HY_PIN(HyGUID, d1, 0);
  HY_PIN(HyGUID, d2, 4);
  // LuVector
  HY_PIN_SIZE(LuVector, 12, 4);
  HY_PIN(LuVector, x, 0);
  HY_PIN(LuVector, y, 4);
  HY_PIN(LuVector, z, 8);
  // LuColor
  HY_PIN_SIZE(LuColor, 16, 4);
  HY_PIN(LuColor, r, 0);
  HY_PIN(LuColor, g, 4);
  HY_PIN(LuColor, b, 8);
  HY_PIN(LuColor, a, 12);
  // HyQuat
  HY_PIN_SIZE(HyQuat, 16, 4);
  HY_PIN(HyQuat, x, 0);
  HY_PIN(HyQuat, y, 4);
  HY_PIN(HyQuat, z, 8);
  HY_PIN(HyQuat, w, 12);
  // Hy2dPoint
  HY_PIN_SIZE(Hy2dPoint, 8, 4);
  HY_PIN(Hy2dPoint, x, 0);
  HY_PIN(Hy2dPoint, y, 4);
  // Hy2dCurve
  HY_PIN_SIZE(Hy2dCurve, 48, 8);
  HY_PIN(Hy2dCurve, points_, 0);
  HY_PIN(Hy2dCurve, tangents_, 24);
  // HyString
  HY_PIN_SIZE(HyString, 24, 8);
  HY_PIN(HyString, begin_, 0);
  HY_PIN(HyString, end_, 8);
  HY_PIN(HyString, storage_end_, 16);
  // HyPluginInfo
  HY_PIN_SIZE(HyPluginInfo, 120, 8);
  HY_PIN(HyPluginInfo, m_GUID, 0);
  HY_PIN(HyPluginInfo, m_Extension, 8);
  HY_PIN(HyPluginInfo, m_Description, 16);
  HY_PIN(HyPluginInfo, m_Author, 40);
  HY_PIN(HyPluginInfo, m_Summary, 64);
  HY_PIN(HyPluginInfo, m_Version, 88);
  HY_PIN(HyPluginInfo, m_InitInstanceFct, 96);
  HY_PIN(HyPluginInfo, m_Type, 104);
  HY_PIN(HyPluginInfo, m_ExitInstanceFct, 112);
  // HyBehaviorContext
  HY_PIN_SIZE(HyBehaviorContext, 48, 8);
  HY_PIN(HyBehaviorContext, Behavior, 0);
  HY_PIN(HyBehaviorContext, DeltaTime, 8);
  HY_PIN(HyBehaviorContext, Context, 16);
  HY_PIN(HyBehaviorContext, CurrentRenderContext, 24);
  HY_PIN(HyBehaviorContext, CallbackMessage, 32);
  HY_PIN(HyBehaviorContext, CallbackArgument, 40);
  // HyObjectDeclaration
  HY_PIN_SIZE(HyObjectDeclaration, 192, 8);
  HY_PIN(HyObjectDeclaration, name_, 0);
  HY_PIN(HyObjectDeclaration, description_, 32);
  HY_PIN(HyObjectDeclaration, category_, 64);
  HY_PIN(HyObjectDeclaration, author_name_, 96);
  HY_PIN(HyObjectDeclaration, type_, 128);
  HY_PIN(HyObjectDeclaration, guid_, 132);
  HY_PIN(HyObjectDeclaration, author_guid_, 140);
  HY_PIN(HyObjectDeclaration, version_, 148);
  HY_PIN(HyObjectDeclaration, creation_, 152);
  HY_PIN(HyObjectDeclaration, compatible_class_, 160);
  HY_PIN(HyObjectDeclaration, managers_, 168);
  // HyDeclarationArray (XArray<HyObjectDeclaration*>)
  HY_PIN_SIZE(HyDeclarationArray, 24, 8);
  HY_PIN(HyDeclarationArray, items_, 0);
  // HyParameterDeclaration
  HY_PIN_SIZE(HyParameterDeclaration, 88, 8);
  HY_PIN(HyParameterDeclaration, name, 0);
  HY_PIN(HyParameterDeclaration, type, 32);
  HY_PIN(HyParameterDeclaration, default_text, 40);
  HY_PIN(HyParameterDeclaration, setting, 80);
  // HyBehaviorPrototype
  HY_PIN_SIZE(HyBehaviorPrototype, 200, 8);
  HY_PIN(HyBehaviorPrototype, name_, 0);
  HY_PIN(HyBehaviorPrototype, inputs_, 32);
  HY_PIN(HyBehaviorPrototype, outputs_, 56);
  HY_PIN(HyBehaviorPrototype, in_params_, 80);
  HY_PIN(HyBehaviorPrototype, out_params_, 104);
  HY_PIN(HyBehaviorPrototype, locals_, 128);
  HY_PIN(HyBehaviorPrototype, flags_, 152);
  HY_PIN(HyBehaviorPrototype, function_, 160);
  HY_PIN(HyBehaviorPrototype, behavior_flags_, 168);
  HY_PIN(HyBehaviorPrototype, callback_, 176);
  HY_PIN(HyBehaviorPrototype, callback_mask_, 184);
  HY_PIN(HyBehaviorPrototype, callback_argument_, 192);
  // HyParameterSlot
  HY_PIN_SIZE(HyParameterSlot, 32, 8);
  HY_PIN(HyParameterSlot, payload_, 0);
  HY_PIN(HyParameterSlot, declaration_, 16);
  HY_PIN(HyParameterSlot, kind_, 24);
  HY_PIN(HyParameterSlot, size_, 25);
  HY_PIN(HyParameterSlot, linked_, 26);
  HY_PIN(HyParameterSlot, has_value_, 27);
  HY_PIN(HyParameterSlot, enabled_, 28);
  // HyTriggerStates
  HY_PIN_SIZE(HyTriggerStates, 24, 8);
  HY_PIN(HyTriggerStates, first_, 0);
  HY_PIN(HyTriggerStates, more_, 8);
  HY_PIN(HyTriggerStates, more_words_, 16);
  // HyLink
  HY_PIN_SIZE(HyLink, 32, 8);
  HY_PIN(HyLink, from, 0);
  HY_PIN(HyLink, output, 8);
  HY_PIN(HyLink, to, 16);
  HY_PIN(HyLink, input, 24);
  HY_PIN(HyLink, delay, 28);
  // HyBehavior
  HY_PIN_SIZE(HyBehavior, 320, 64);
  HY_PIN(HyBehavior, prototype_, 0);
  HY_PIN(HyBehavior, target_, 8);
  HY_PIN(HyBehavior, in_params_, 16);
  HY_PIN(HyBehavior, locals_, 32);
  HY_PIN(HyBehavior, input_states_, 48);
  HY_PIN(HyBehavior, input_count_, 72);
  HY_PIN(HyBehavior, start_frame_, 76);
  HY_PIN(HyBehavior, calls_, 80);
  HY_PIN(HyBehavior, last_result_, 84);
  HY_PIN(HyBehavior, again_, 88);
  HY_PIN(HyBehavior, start_active_, 89);
  HY_PIN(HyBehavior, queued_, 90);
  HY_PIN(HyBehavior, any_output_, 91);
  HY_PIN(HyBehavior, any_written_, 92);
  HY_PIN(HyBehavior, loop_reported_, 93);
  HY_PIN(HyBehavior, version_, 96);
  HY_PIN(HyBehavior, output_states_, 104);
  HY_PIN(HyBehavior, written_, 128);
  HY_PIN(HyBehavior, input_names_, 152);
  HY_PIN(HyBehavior, output_names_, 176);
  HY_PIN(HyBehavior, out_params_, 200);
  HY_PIN(HyBehavior, slots_, 216);
  HY_PIN(HyBehavior, sources_, 240);
  HY_PIN(HyBehavior, context_, 264);
  HY_PIN(HyBehavior, out_links_, 272);
  HY_PIN(HyBehavior, reported_, 296);
  // HyValue
  HY_PIN_SIZE(HyValue, 96, 8);
  HY_PIN(HyValue, kind, 0);
  HY_PIN(HyValue, f, 4);
  HY_PIN(HyValue, i, 8);
  HY_PIN(HyValue, v, 12);
  HY_PIN(HyValue, c, 24);
  HY_PIN(HyValue, curve, 40);
  HY_PIN(HyValue, object, 88);
  // HyParameterManager
  HY_PIN_SIZE(HyParameterManager, 8, 8);  // its registry behind it
  // HyBaseManager
  HY_PIN_SIZE(HyBaseManager, 16, 8);
  HY_PIN(HyBaseManager, guid_, 8);
  // HyInputManager
  HY_PIN_SIZE(HyInputManager, 352, 8);
  HY_PIN(HyInputManager, keys_, 16);
  HY_PIN(HyInputManager, mouse_, 272);
  HY_PIN(HyInputManager, axes_, 284);
  HY_PIN(HyInputManager, buttons_, 332);
  // HyBeObject
  HY_PIN_SIZE(HyBeObject, 56, 8);
  HY_PIN(HyBeObject, name_, 8);
  HY_PIN(HyBeObject, log_, 40);
  HY_PIN(HyBeObject, class_id_, 48);
  // Hy3dEntity: its placement inline, its shape behind it
  HY_PIN_SIZE(Hy3dEntity, 128, 8);
  HY_PIN(Hy3dEntity, parent_, 56);
  HY_PIN(Hy3dEntity, children_, 64);
  HY_PIN(Hy3dEntity, position_, 88);
  HY_PIN(Hy3dEntity, rotation_, 100);
  HY_PIN(Hy3dEntity, shape_, 120);
  // HyCamera
  HY_PIN_SIZE(HyCamera, 152, 8);
  HY_PIN(HyCamera, fov_, 128);
  HY_PIN(HyCamera, near_, 132);
  HY_PIN(HyCamera, far_, 136);
  HY_PIN(HyCamera, projection_, 140);
  HY_PIN(HyCamera, ortho_zoom_, 144);
  // HyTargetCamera
  HY_PIN_SIZE(HyTargetCamera, 160, 8);
  HY_PIN(HyTargetCamera, target_, 152);
  // HyViewRect
  HY_PIN_SIZE(HyViewRect, 16, 4);
  HY_PIN(HyViewRect, left, 0);
  HY_PIN(HyViewRect, top, 4);
  HY_PIN(HyViewRect, right, 8);
  HY_PIN(HyViewRect, bottom, 12);
  // HyDrawPrimitiveData
  HY_PIN_SIZE(HyDrawPrimitiveData, 40, 8);
  HY_PIN(HyDrawPrimitiveData, Flags, 0);
  HY_PIN(HyDrawPrimitiveData, VertexCount, 4);
  HY_PIN(HyDrawPrimitiveData, Positions, 8);
  HY_PIN(HyDrawPrimitiveData, PositionStride, 16);
  HY_PIN(HyDrawPrimitiveData, Colors, 24);
  HY_PIN(HyDrawPrimitiveData, ColorStride, 32);
  // HyRenderContext: what blocks read inline, the host's own members behind it
  HY_PIN_SIZE(HyRenderContext, 80, 8);
  HY_PIN(HyRenderContext, active_camera_, 0);
  HY_PIN(HyRenderContext, view_rect_, 8);
  HY_PIN(HyRenderContext, view_owner_, 24);
  HY_PIN(HyRenderContext, drawn_view_, 32);
  HY_PIN(HyRenderContext, last_view_, 36);
  // HyScene: its queries only, the objects behind it
  HY_PIN_SIZE(HyScene, 1, 1);
  // HyRayFilter
  HY_PIN_SIZE(HyRayFilter, 16, 8);
  HY_PIN(HyRayFilter, skip, 0);
  // HyRayHit
  HY_PIN_SIZE(HyRayHit, 24, 8);
  HY_PIN(HyRayHit, entity, 0);
  HY_PIN(HyRayHit, distance, 8);
  HY_PIN(HyRayHit, point, 12);
  // HyContext: what blocks read inline, the host's own members behind it
  HY_PIN_SIZE(HyContext, 24, 8);
  HY_PIN(HyContext, parameters_, 0);
  HY_PIN(HyContext, input_, 8);
  HY_PIN(HyContext, scene_, 16);
  // HyBlockFacts
  HY_PIN_SIZE(HyBlockFacts, 40, 8);
  HY_PIN(HyBlockFacts, block, 0);
  HY_PIN(HyBlockFacts, flags, 8);
  HY_PIN(HyBlockFacts, loopOutput, 16);
  HY_PIN(HyBlockFacts, childrenOf, 24);
  HY_PIN(HyBlockFacts, childLimit, 32);
  // HyViewPose
  HY_PIN_SIZE(HyViewPose, 40, 4);
  HY_PIN(HyViewPose, position, 0);
  HY_PIN(HyViewPose, forward, 12);
  HY_PIN(HyViewPose, up, 24);
  HY_PIN(HyViewPose, fov, 36);
};
