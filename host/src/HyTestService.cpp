/*
 * Detects the service by GUID lookup; a null manager means absent.
 */
#include "HyTestService.h"

bool HyHasTestService(HyContext& context) { return context.GetManagerByGuid(HY_TEST_SERVICE_GUID) != nullptr; }
