// The prototypes of all fifteen blocks as the host builds them. Their
// triggers, parameters, locals and settings (names, types, default texts, in
// declared order), flags and callback masks are pinned by docs/blocks.md,
// which PlayerBlocks.ReferenceInDocsIsCurrent checks against the loaded
// module; here, what that reference does not show.
#include "tests/support/HostFixture.h"
#include "HyBehaviorHost.h"
#include "HyDeclarations.h"
#include "HyParameterSlotHost.h"
#include "HyPrototypeHost.h"

namespace {

using Prototypes = HostFixture;

TEST_F(Prototypes, CarryABlockFunctionAndACallbackOnlyWithItsMask) {
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(HyDeclarationHost::GetName(*d));
    const HyBehaviorPrototype& p = PrototypeOf(HyDeclarationHost::GetName(*d));
    EXPECT_NE(HyPrototypeHost::GetFunction(p), nullptr);
    if (!HyPrototypeHost::GetCallback(p)) {
      EXPECT_EQ(HyPrototypeHost::GetCallbackMask(p), 0u);
    }
    EXPECT_EQ(HyPrototypeHost::GetCallbackArgument(p), nullptr);
  }
}

TEST_F(Prototypes, EveryDefaultTextParses) {
  // An instance whose defaults did not parse would be refused by the host.
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(HyDeclarationHost::GetName(*d));
    HyBehavior& b = Make(HyDeclarationHost::GetName(*d), nullptr);
    for (const HyParameterSlot& slot : HyBehaviorHost::Locals(b)) {
      if (HyParameterSlotHost::IsSetting(slot)) {
        EXPECT_TRUE(HyParameterSlotHost::HasValue(slot)) << HyParameterSlotHost::Name(slot);
      }
    }
  }
}

}  // namespace
