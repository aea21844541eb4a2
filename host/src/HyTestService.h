// A service the host gains only in the SDK test's second build of the host
// library (HY2_TEST_SERVICE): a manager with state of its own in the engine
// context, more state in the scene and a new exported function. A module
// built against the installed SDK must load and run unchanged beside it.
#pragma once

#include <array>
#include <cstdint>

#include "hy2/HyApi.h"
#include "hy2/HyContext.h"
#include "hy2/HyInput.h"
#include "hy2/HyTypes.h"

inline constexpr HyGUID HY_TEST_SERVICE_GUID{0x5E41CE00, 0x00000001};

class HY_API HyTestService : public HyBaseManager {
 public:
  HyTestService() : HyBaseManager(HY_TEST_SERVICE_GUID) {}

  std::array<std::uint64_t, 32> state{};  // the room a real service's state takes
};

// [block] Whether the context has the service (found through GetManagerByGuid).
HY_API bool HyHasTestService(HyContext& context);
