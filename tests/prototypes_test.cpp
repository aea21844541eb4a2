// The prototypes of all fifteen blocks as the host builds them. Their
// triggers, parameters, locals and settings (names, types, default texts, in
// declared order), flags and callback masks are pinned by docs/blocks.md,
// which PlayerBlocks.ReferenceInDocsIsCurrent checks against the loaded
// module; here, what that reference does not show.
#include "tests/support/HostFixture.h"

namespace {

using Prototypes = HostFixture;

TEST_F(Prototypes, CarryABlockFunctionAndACallbackOnlyWithItsMask) {
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(d->GetName());
    const HyBehaviorPrototype& p = PrototypeOf(d->GetName());
    EXPECT_NE(p.GetFunction(), nullptr);
    if (!p.GetCallback()) {
      EXPECT_EQ(p.GetCallbackMask(), 0u);
    }
    EXPECT_EQ(p.GetCallbackArgument(), nullptr);
  }
}

TEST_F(Prototypes, EveryDefaultTextParses) {
  // An instance whose defaults did not parse would be refused by the host.
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(d->GetName());
    HyBehavior& b = Make(d->GetName(), nullptr);
    for (const HyParameterSlot& slot : b.Locals()) {
      if (slot.IsSetting()) {
        EXPECT_TRUE(slot.HasValue()) << slot.Name();
      }
    }
  }
}

}  // namespace
