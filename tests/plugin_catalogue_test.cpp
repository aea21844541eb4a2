// The block catalogue as the host receives it: declarations in catalogue
// order with their exact data, fresh sets on every registration, and the
// creation functions' answer when the host yields no prototype.
#include <iterator>

#include "tests/support/HostFixture.h"
#include "HyTestSwitches.h"

namespace {

struct Row {
  const char* name;
  const char* description;
  const char* category;
  HyGUID guid;
  std::uint32_t version;
  int classId;  // 19 behavioural object, 34 camera, 35 target camera
  bool needsInputManager;
};

// Catalogue order; within "Cameras/Movement" it is not alphabetical.
const Row kExpected[] = {
    {"Dolly", "Keeps the projection plane at the same position while translating the camera on its Z local axis.",
     "Cameras/Basic", {0xB98B83BB, 0x87787878}, 0x10000, 35, false},
    {"Orthographic Zoom", "Emulates a zoom when the viewing mode is orthographic.", "Cameras/Basic",
     {0x0A125555, 0x0EEE5488}, 0x10000, 34, false},
    {"Set Camera Target", "Makes a 3D Entity be the target of a camera.", "Cameras/Basic",
     {0x74123741, 0x4563FFFF}, 0x20000, 35, false},
    {"Set Clipping Planes", "Sets the near and the far clipping plane of a camera.", "Cameras/Basic",
     {0x652316A2, 0x01AA09A9}, 0x10000, 34, false},
    {"Set FOV", "Sets the Field Of View of the camera", "Cameras/Basic", {0xAAAACCCC, 0xAAAACCCC}, 0x10000, 34,
     false},
    {"Set Projection", "Sets the Projection Type of the Camera.", "Cameras/Basic", {0xE444E666, 0x4EEE6EEE},
     0x10000, 34, false},
    {"Set Zoom", "Sets the Zoom (or Lens) of a perspective camera (millimeter).", "Cameras/Basic",
     {0x40540A0D, 0x000AAAAA}, 0x10000, 34, false},
    {"Camera Color Filter", "Adds a color filter to the Camera.", "Cameras/FX", {0x00CD010B, 0x00DD010B}, 0x10000,
     34, false},
    {"Vertigo", "Creates a 'Vertigo' effect on the Camera.", "Cameras/FX", {0xB00D010A, 0xC00D010A}, 0x10000, 34,
     false},
    {"Get Current Camera", "States the current camera in the active scene.", "Cameras/Montage",
     {0x368F22B1, 0x222957E4}, 0x10000, 19, false},
    {"Set As Active Camera", "Tells the camera to be the active one.", "Cameras/Montage", {0x368F0AB1, 0x2D8957E4},
     0x10000, 34, false},
    {"Camera Orbit", "Makes a Camera orbit round a 3D Entity.", "Cameras/Movement", {0x777D999E, 0xDEF777D8},
     0x10000, 34, true},
    {"Keyboard Camera Orbit", "Makes a Camera orbit round a 3D Entity using keyboard with limited angles.",
     "Cameras/Movement", {0x07610F4D, 0x69747B9D}, 0x10000, 34, true},
    {"Mouse Camera Orbit", "Makes a Camera orbit round a 3D Entity using Mouse.", "Cameras/Movement",
     {0x2356342F, 0x9542674F}, 0x10000, 34, true},
    {"Joystick Camera Orbit", "Makes a Camera orbit round a 3D Entity using Joystick.", "Cameras/Movement",
     {0x400F0E6F, 0x72822162}, 0x10000, 34, true},
};
constexpr int kBlocks = static_cast<int>(std::size(kExpected));

// Checks count declarations from first on against the expected rows from row on.
void ExpectRows(const HyDeclarationArray& declarations, int first, int row, int count) {
  ASSERT_GE(declarations.Size(), first + count);
  for (int i = 0; i < count; ++i) {
    const HyObjectDeclaration& d = *declarations[first + i];
    const Row& e = kExpected[row + i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(d.GetName(), e.name);
    EXPECT_EQ(d.GetDescription(), e.description);
    EXPECT_EQ(d.GetCategory(), e.category);
    EXPECT_EQ(d.GetGuid(), e.guid);
    EXPECT_EQ(d.GetVersion(), e.version);
    EXPECT_EQ(d.GetCompatibleClassId(), e.classId);
    EXPECT_EQ(d.GetType(), 4);
    EXPECT_EQ(d.GetAuthorGuid(), (HyGUID{0x48414C56, 0x4F52454E}));
    EXPECT_EQ(d.GetAuthorName(), "Halvoren");
    EXPECT_NE(d.GetCreationFunction(), nullptr);
    const std::vector<HyGUID> none;
    const std::vector<HyGUID> input{HyGUID{0xF787C904, 0x00000000}};
    EXPECT_EQ(d.GetNeededManagers(), e.needsInputManager ? input : none);
  }
}

using Catalogue = HostFixture;

TEST_F(Catalogue, LoadingHandsTheHostEveryBlockInCatalogueOrder) {
  EXPECT_EQ(host.Declarations().Size(), kBlocks);
  ExpectRows(host.Declarations(), 0, 0, kBlocks);
}

TEST_F(Catalogue, EachRegistrationAppendsAFreshSet) {
  HyDeclarationArray declarations;
  plugin.Register()(&declarations);
  plugin.Register()(&declarations);
  EXPECT_EQ(declarations.Size(), 2 * kBlocks);
  ExpectRows(declarations, 0, 0, kBlocks);
  ExpectRows(declarations, kBlocks, 0, kBlocks);
  for (int i = 0; i < kBlocks && i + kBlocks < declarations.Size(); ++i)
    EXPECT_NE(declarations[i], declarations[i + kBlocks]);
  HyFreeDeclarations(&declarations);
}

TEST_F(Catalogue, ARowTheHostCannotDeclareIsLeftOutAndTheRestFollow) {
  HyDeclarationArray declarations;
  HySetDeclarationFailures(1);  // the first row, "Dolly"
  plugin.Register()(&declarations);
  HySetDeclarationFailures(0);
  EXPECT_EQ(declarations.Size(), kBlocks - 1);
  ExpectRows(declarations, 0, 1, kBlocks - 1);
  HyFreeDeclarations(&declarations);
}

TEST_F(Catalogue, CreationFunctionsBuildAPrototypeOfTheirOwnName) {
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(d->GetName());
    HyBehaviorPrototype* prototype = nullptr;
    EXPECT_EQ(d->GetCreationFunction()(&prototype), 0);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetName(), d->GetName());
    EXPECT_EQ(prototype->GetFlags(), 1u);
    EXPECT_NE(prototype->GetFunction(), nullptr);
    delete prototype;
  }
}

TEST_F(Catalogue, CreationFunctionsAnswerMinusSixWithoutAPrototypeAndLeaveThePointer) {
  HyBehaviorPrototype* const untouched = reinterpret_cast<HyBehaviorPrototype*>(0x5EED);
  for (const HyObjectDeclaration* d : host.Declarations()) {
    SCOPED_TRACE(d->GetName());
    HyBehaviorPrototype* prototype = untouched;
    HySetPrototypeFailures(1);
    EXPECT_EQ(d->GetCreationFunction()(&prototype), -6);
    HySetPrototypeFailures(0);
    EXPECT_EQ(prototype, untouched);
  }
}

}  // namespace
