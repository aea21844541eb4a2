// Identifiers, class ids, result codes and callback messages shared by the
// host and its plug-ins.
#pragma once

#include <cstdint>

// The host's 64-bit identifier: two unsigned 32-bit words, written (first, second).
struct HyGUID {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
  constexpr bool operator==(const HyGUID&) const = default;
};

// Class ids of the scene's objects, and the chain behavioural object <- 3D
// entity <- camera <- target camera that HyIsChildClassOf follows.
inline constexpr int HYCID_BEOBJECT = 19;
inline constexpr int HYCID_3DENTITY = 33;
inline constexpr int HYCID_CAMERA = 34;
inline constexpr int HYCID_TARGETCAMERA = 35;

// Block function results.
inline constexpr int HYBR_OK = 0;                   // done: call again only when an input fires
inline constexpr int HYBR_ACTIVATENEXTFRAME = 1;    // call again next frame
inline constexpr int HYERR_NOBEHAVIOR = 0xA002;     // no block instance in the context
inline constexpr int HYERR_NOTARGET = 0xA004;       // the block has no target object
inline constexpr int HYERR_NOINPUTOBJECT = 0xA008;  // an object parameter holds none
// Given by the host, never returned by a block: the call threw an exception,
// which the host caught and logged.
inline constexpr int HYERR_EXCEPTION = 0xA010;

// Creation function results.
inline constexpr int HY_CREATE_OK = 0;
inline constexpr int HY_CREATE_NOPROTOTYPE = -6;

// Results of host operations on block instances and objects.
inline constexpr int HY_OK = 0;
inline constexpr int HY_ERR_INDEX = -1;    // no trigger or parameter at that position
inline constexpr int HY_ERR_NOVALUE = -2;  // the parameter has no value; the caller's fallback stays
inline constexpr int HY_ERR_REFUSED = -3;  // a non-finite transform or value was refused

// Block callback messages and the mask bit that selects each one.
inline constexpr int HYMSG_CREATED = 1;
inline constexpr int HYMSG_DELETED = 2;
inline constexpr int HYMSG_RESET = 3;  // the scene is reset to its start
inline constexpr int HYMSG_PAUSE = 5;
inline constexpr int HYMSG_RESUME = 6;
inline constexpr int HYMSG_SCENEACTIVATED = 11;  // the owning scene becomes the active one
inline constexpr int HYMSG_SETTINGSEDITED = 13;  // the author edited the block's settings

inline constexpr std::uint32_t HYMASK_CREATED = 0x001;
inline constexpr std::uint32_t HYMASK_DELETED = 0x002;
inline constexpr std::uint32_t HYMASK_RESET = 0x004;
inline constexpr std::uint32_t HYMASK_PAUSE = 0x010;
inline constexpr std::uint32_t HYMASK_RESUME = 0x020;
inline constexpr std::uint32_t HYMASK_SETTINGSEDITED = 0x200;
inline constexpr std::uint32_t HYMASK_SCENEACTIVATED = 0x800;

// The mask bit of a message, or 0 for a message the host does not send.
constexpr std::uint32_t HyMessageMask(int message) {
  switch (message) {
    case HYMSG_CREATED: return HYMASK_CREATED;
    case HYMSG_DELETED: return HYMASK_DELETED;
    case HYMSG_RESET: return HYMASK_RESET;
    case HYMSG_PAUSE: return HYMASK_PAUSE;
    case HYMSG_RESUME: return HYMASK_RESUME;
    case HYMSG_SETTINGSEDITED: return HYMASK_SETTINGSEDITED;
    case HYMSG_SCENEACTIVATED: return HYMASK_SCENEACTIVATED;
    default: return 0;
  }
}

// Identifiers of the built-in parameter types.
inline constexpr HyGUID HYP_FLOAT{0x47884C3F, 0x432C2C20};
inline constexpr HyGUID HYP_BOOL{0x1AD52A8E, 0x5E741920};
inline constexpr HyGUID HYP_INT{0x5A5716FD, 0x44E276D7};
inline constexpr HyGUID HYP_ANGLE{0x11262CF5, 0x30B0233A};
inline constexpr HyGUID HYP_PERCENTAGE{0xF3C84B4E, 0x0FFACC34};
inline constexpr HyGUID HYP_COLOR{0x57D42FEE, 0x7CBB3B91};
inline constexpr HyGUID HYP_VECTOR{0x48824EAE, 0x2FE47960};
inline constexpr HyGUID HYP_2DCURVE{0x20AD345D, 0x1AFB25B1};
inline constexpr HyGUID HYP_KEY{0xFA6E1BDD, 0x62D2ABD7};
inline constexpr HyGUID HYP_3DENTITY{0x5B8A05D5, 0x31EA28D4};
inline constexpr HyGUID HYP_CAMERA{0x3CF24D6F, 0x216204F9};

// Managers found through the engine context.
inline constexpr HyGUID HY_INPUT_MANAGER_GUID{0xF787C904, 0x00000000};

// Declaration type of a behaviour block.
inline constexpr int HYDECL_BEHAVIOR = 4;
