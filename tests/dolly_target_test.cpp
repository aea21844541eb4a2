// Dolly and Set Camera Target on target cameras: moves along the camera's own
// axis with and without its children, and the two behaviours of Set Camera
// Target selected by the stored version.
#include "tests/support/HostFixture.h"
#include "HyEntityHost.h"

namespace {

void ExpectAt(const Hy3dEntity& entity, LuVector expected) {
  LuVector p;
  entity.GetPosition(&p);
  EXPECT_NEAR(p.x, expected.x, 1e-5f) << entity.GetName();
  EXPECT_NEAR(p.y, expected.y, 1e-5f) << entity.GetName();
  EXPECT_NEAR(p.z, expected.z, 1e-5f) << entity.GetName();
}

class TargetCameraBlocks : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    camera = host.Scene().CreateTargetCamera("Cam");  // at the origin, axes on the world's
    child = host.Scene().CreateEntity("Child");
    child->SetPosition({1.0f, 0.0f, 0.0f});
  }
  HyTargetCamera* camera = nullptr;
  Hy3dEntity* child = nullptr;
};

using Dolly = TargetCameraBlocks;

TEST_F(Dolly, MovesAlongTheCamerasOwnZAxis) {
  struct Case {
    const char* distance;  // null: no value from the host
    float z;
  };
  const Case cases[] = {{"2.5", 2.5f}, {"-2.5", -2.5f}, {nullptr, 1.0f}};  // fallback 1.0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance ? c.distance : "no value");
    camera->SetPosition({0.0f, 0.0f, 0.0f});
    HyBehavior& block = Make("Dolly", camera);
    if (c.distance) SetParam(block, "Translation Value", c.distance);
    else Unset(block, "Translation Value");
    Activate(block, "In");
    EXPECT_EQ(Call(block), HYBR_OK);
    EXPECT_FALSE(IsOn(block, "In"));
    EXPECT_TRUE(Fired(block, "Out"));
    ExpectAt(*camera, {0.0f, 0.0f, c.z});
  }
}

TEST_F(Dolly, ATurnedCameraMovesWhereItLooks) {
  camera->LookAt({10.0f, 0.0f, 0.0f});  // its +Z is now the world's +X
  HyBehavior& block = Make("Dolly", camera);
  SetParam(block, "Translation Value", "2");
  Activate(block, "In");
  Call(block);
  ExpectAt(*camera, {2.0f, 0.0f, 0.0f});
}

TEST_F(Dolly, HierarchyDecidesWhetherChildrenTravel) {
  struct Case {
    const char* hierarchy;  // null: no value from the host, fallback TRUE
    LuVector child;
  };
  const Case cases[] = {
      {"TRUE", {1.0f, 0.0f, 2.5f}},   // carried along the camera's 2.5
      {nullptr, {1.0f, 0.0f, 2.5f}},  // as TRUE
      {"FALSE", {1.0f, 0.0f, 0.0f}},  // left where it was in the world
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hierarchy ? c.hierarchy : "no value");
    HyEntityHost::SetParent(*child, nullptr);
    camera->SetPosition({0.0f, 0.0f, 0.0f});
    child->SetPosition({1.0f, 0.0f, 0.0f});
    HyEntityHost::SetParent(*child, camera);
    HyBehavior& block = Make("Dolly", camera);
    SetParam(block, "Translation Value", "2.5");
    if (c.hierarchy) SetParam(block, "Hierarchy", c.hierarchy);
    else Unset(block, "Hierarchy");
    Activate(block, "In");
    Call(block);
    ExpectAt(*camera, {0.0f, 0.0f, 2.5f});
    ExpectAt(*child, c.child);
  }
}

class SetCameraTarget : public TargetCameraBlocks {
 protected:
  void SetUp() override {
    TargetCameraBlocks::SetUp();
    current = host.Scene().CreateEntity("Current");  // the camera's target, at the origin
    camera->SetCameraTarget(current);
    entity = host.Scene().CreateEntity("Entity");
    entity->SetPosition({3.0f, 4.0f, 5.0f});
    other = host.Scene().CreateCamera("Other");
    other->SetPosition({-1.0f, 2.0f, -3.0f});
  }

  // Fires "In" once on a block of that version with that "Target" text.
  void Run(int version, const char* target) {
    HyBehavior& block = Make("Set Camera Target", camera, version);
    SetParam(block, "Target", target);
    Activate(block, "In");
    EXPECT_EQ(Call(block), HYBR_OK);
    EXPECT_FALSE(IsOn(block, "In"));
    EXPECT_TRUE(Fired(block, "Out"));
  }

  Hy3dEntity* current = nullptr;
  Hy3dEntity* entity = nullptr;
  HyCamera* other = nullptr;
};

TEST_F(SetCameraTarget, VersionAndTargetClassDecideWhatChanges) {
  struct Case {
    int version;
    const char* target;  // "": none
    bool retargets;      // the camera's target becomes "Entity"
    LuVector current;    // where the old target entity ends up
  };
  const Case cases[] = {
      // 0x1000: the current target moves onto the given entity, whatever its class.
      {0x1000, "Entity", false, {3.0f, 4.0f, 5.0f}},
      {0x1000, "Other", false, {-1.0f, 2.0f, -3.0f}},
      {0x1000, "", false, {0.0f, 0.0f, 0.0f}},
      // Any other version: only a plain 3D entity (class 33) becomes the target.
      {0x10000, "Entity", true, {0.0f, 0.0f, 0.0f}},
      {0x10000, "Other", false, {0.0f, 0.0f, 0.0f}},
      {0x10000, "", false, {0.0f, 0.0f, 0.0f}},
      {0x20000, "Entity", true, {0.0f, 0.0f, 0.0f}},
      {0x20000, "Other", false, {0.0f, 0.0f, 0.0f}},
      {0x20000, "", false, {0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << c.version << " target \"" << c.target << "\"");
    camera->SetCameraTarget(current);
    current->SetPosition({0.0f, 0.0f, 0.0f});
    Run(c.version, c.target);
    EXPECT_EQ(camera->GetCameraTarget(), c.retargets ? entity : current);
    ExpectAt(*current, c.current);
    ExpectAt(*entity, {3.0f, 4.0f, 5.0f});
  }
}

TEST_F(SetCameraTarget, OlderVersionOnACameraWithoutATargetEntityMovesNothing) {
  camera->SetCameraTarget(nullptr);
  Run(0x1000, "Entity");
  EXPECT_EQ(camera->GetCameraTarget(), nullptr);
  ExpectAt(*current, {0.0f, 0.0f, 0.0f});
  ExpectAt(*entity, {3.0f, 4.0f, 5.0f});
}

TEST_F(TargetCameraBlocks, WithoutATargetNeitherBlockHasFired) {
  for (const char* name : {"Dolly", "Set Camera Target"}) {
    SCOPED_TRACE(name);
    HyBehavior& block = Make(name, nullptr);
    Activate(block, "In");
    EXPECT_EQ(Call(block), HYERR_NOTARGET);
    EXPECT_TRUE(IsOn(block, "In"));
    EXPECT_FALSE(Fired(block, "Out"));
  }
}

}  // namespace
