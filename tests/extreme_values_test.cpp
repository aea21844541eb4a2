// Non-finite and extreme values never crash the host and never leave a NaN or
// an infinity in a camera: the host refuses such a transform or camera value
// with a logged error and keeps the last good one, and every block, given such
// values in any parameter, setting or local, in its frame time, its input
// devices or the placement of its objects, leaves the scene finite.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "hy2/Hy2.h"
#include "HyBehaviorHost.h"
#include "HyEntityHost.h"
#include "HyParameterHost.h"
#include "HyParameterSlotHost.h"
#include "HyPlugin.h"
#include "tests/support/HostFixture.h"
#include "HyKeys.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr int kFrames = 6;  // "Off" (or the end of a one-shot's loop) after the third
constexpr float kFrameMs = 20.0f;

struct Extreme {
  const char* name;
  float value;
};
constexpr Extreme kExtremes[] = {{"NaN", kNaN},         {"+inf", kInf},    {"-inf", -kInf},
                                 {"1e30", 1e30f},       {"-1e30", -1e30f}, {"float max", kMax},
                                 {"-float max", -kMax}, {"0", 0.0f},       {"1e-30", 1e-30f}};
constexpr int kIntExtremes[] = {std::numeric_limits<int>::min(), -1, 0, 2, 255, 256, std::numeric_limits<int>::max()};

bool Finite(const LuVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every entity of the scene placed and turned finitely; every camera's values finite.
void ExpectSceneFinite(const HyHostScene& scene, int frame) {
  for (const auto& object : scene.Objects()) {
    if (!HyIsChildClassOf(object.get(), HYCID_3DENTITY)) continue;
    const auto& entity = static_cast<const Hy3dEntity&>(*object);
    LuVector position, forward, up, right;
    entity.GetPosition(&position);
    entity.GetAxes(&forward, &up, &right);
    EXPECT_TRUE(Finite(position) && Finite(forward) && Finite(up) && Finite(right))
        << entity.GetName() << " after frame " << frame;
    if (!HyIsChildClassOf(&entity, HYCID_CAMERA)) continue;
    const auto& camera = static_cast<const HyCamera&>(entity);
    EXPECT_TRUE(std::isfinite(camera.GetFieldOfView()) && std::isfinite(camera.GetNearClip()) &&
                std::isfinite(camera.GetFarClip()) && std::isfinite(camera.GetOrthographicZoom()))
        << camera.GetName() << " after frame " << frame;
  }
}

// --- The host's own guard ---

struct RefusedOperation {
  const char* name;
  std::function<int(HyTargetCamera&)> apply;
};

TEST(ExtremeValues, HostRefusesNonFiniteTransformsAndCameraValuesAndKeepsTheLastGoodOnes) {
  // clang-format off
  const RefusedOperation cases[] = {
      {"SetPosition NaN", [](HyTargetCamera& c) { return c.SetPosition({kNaN, 0, 0}); }},
      {"SetPosition inf", [](HyTargetCamera& c) { return c.SetPosition({0, kInf, 0}); }},
      {"Translate -inf", [](HyTargetCamera& c) { return c.Translate({0, 0, -kInf}); }},
      {"TranslateXYZ NaN", [](HyTargetCamera& c) { return c.TranslateXYZ(0, kNaN, 0); }},
      {"LookAt NaN", [](HyTargetCamera& c) { return c.LookAt({kNaN, kNaN, kNaN}); }},
      {"LookAt inf", [](HyTargetCamera& c) { return c.LookAt({kInf, 0, 0}); }},
      {"SetOrientation NaN", [](HyTargetCamera& c) { return c.SetOrientation({kNaN, 0, 1}, {0, 1, 0}); }},
      {"SetOrientation zero direction", [](HyTargetCamera& c) { return c.SetOrientation({0, 0, 0}, {0, 1, 0}); }},
      {"SetFieldOfView NaN", [](HyTargetCamera& c) { return c.SetFieldOfView(kNaN); }},
      {"SetFieldOfView inf", [](HyTargetCamera& c) { return c.SetFieldOfView(kInf); }},
      {"SetNearClip -inf", [](HyTargetCamera& c) { return c.SetNearClip(-kInf); }},
      {"SetFarClip NaN", [](HyTargetCamera& c) { return c.SetFarClip(kNaN); }},
      {"SetOrthographicZoom inf", [](HyTargetCamera& c) { return c.SetOrthographicZoom(kInf); }},
  };
  // clang-format on
  for (const RefusedOperation& c : cases) {
    SCOPED_TRACE(c.name);
    HyHostContext host;
    HyTargetCamera& camera = *host.Scene().CreateTargetCamera("Cam");
    ASSERT_EQ(camera.SetPosition({1, 2, 3}), HY_OK);
    ASSERT_EQ(camera.LookAt({0, 0, 10}), HY_OK);
    LuVector position, forward, up;
    camera.GetPosition(&position);
    camera.GetAxes(&forward, &up, nullptr);
    const float fov = camera.GetFieldOfView(), nearClip = camera.GetNearClip(), farClip = camera.GetFarClip(),
                zoom = camera.GetOrthographicZoom();

    EXPECT_EQ(c.apply(camera), HY_ERR_REFUSED);
    ASSERT_EQ(host.Log().Lines().size(), 1u);
    EXPECT_NE(host.Log().Lines()[0].find("Cam"), std::string::npos) << host.Log().Lines()[0];
    LuVector position2, forward2, up2;
    camera.GetPosition(&position2);
    camera.GetAxes(&forward2, &up2, nullptr);
    EXPECT_EQ(position2, position);
    EXPECT_EQ(forward2, forward);
    EXPECT_EQ(up2, up);
    EXPECT_EQ(camera.GetFieldOfView(), fov);
    EXPECT_EQ(camera.GetNearClip(), nearClip);
    EXPECT_EQ(camera.GetFarClip(), farClip);
    EXPECT_EQ(camera.GetOrthographicZoom(), zoom);
  }
}

TEST(ExtremeValues, PlacementsBeyondAFloatThroughAParentAreRefused) {
  // The parent stands at 1.7e38 and its camera at -1.7e38 (3.4e38 from it in
  // its frame). Every world position asked for below is finite; the position
  // in the parent's frame the host would store, or the world position it
  // would compute from it, is not.
  constexpr float kHalf = kMax / 2;
  struct Case {
    const char* name;
    std::function<int(Hy3dEntity& parent, HyCamera& child)> apply;
    bool staysChild;
  };
  const Case cases[] = {
      {"child placed further from its parent",
       [](Hy3dEntity&, HyCamera& c) {
         return c.SetPosition({-kMax, 0, 0});
       },
       true},
      {"parent carrying its child further",
       [](Hy3dEntity& p, HyCamera&) {
         return p.SetPosition({-kMax, 0, 0});
       },
       true},
      {"parent leaving its child in place, further away",
       [](Hy3dEntity& p, HyCamera&) {
         return p.SetPosition({kMax, 0, 0}, nullptr, true);
       },
       true},
      {"child given a parent too far away",
       [](Hy3dEntity& p, HyCamera& c) {
         HyEntityHost::SetParent(c, nullptr);
         p.SetPosition({kMax, 0, 0});
         return HyEntityHost::SetParent(c, &p);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HyHostContext host;
    Hy3dEntity& parent = *host.Scene().CreateEntity("Parent");
    HyCamera& camera = *host.Scene().CreateCamera("Cam");
    ASSERT_EQ(HyEntityHost::SetParent(camera, &parent), HY_OK);
    ASSERT_EQ(parent.SetPosition({kHalf, 0, 0}, nullptr, true), HY_OK);
    ASSERT_EQ(camera.SetPosition({-kHalf, 0, 0}), HY_OK);
    ASSERT_TRUE(host.Log().Lines().empty());
    LuVector before;
    camera.GetPosition(&before);
    EXPECT_EQ(c.apply(parent, camera), HY_ERR_REFUSED);
    EXPECT_EQ(host.Log().Lines().size(), 1u);
    ExpectSceneFinite(host.Scene(), 0);
    LuVector after;
    camera.GetPosition(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(HyEntityHost::GetParent(camera), c.staysChild ? &parent : nullptr);
  }
}

// --- Every block, through the loaded plug-in ---

// How a block runs: the input that starts it and, for blocks that act once per
// activation, the output linked back to that input (delay 1) so it acts every
// frame; the input that stops it after the third frame.
struct BlockRun {
  const char* block;
  const char* start;
  const char* loopFrom;
  const char* loopTo;
  const char* stop;
  std::vector<std::pair<const char*, const char*>> values;  // texts for a working set-up
};

const std::vector<BlockRun>& Blocks() {
  static const std::vector<BlockRun> blocks = {
      {"Set FOV", "In", "Out", "In", nullptr, {}},
      {"Set Zoom", "In", "Out", "In", nullptr, {}},
      {"Set Clipping Planes", "In", "Out", "In", nullptr, {}},
      {"Set Projection", "In", "Out", "In", nullptr, {}},
      {"Orthographic Zoom", "In", "Out", "In", nullptr, {}},
      {"Dolly", "In", "Out", "In", nullptr, {}},
      {"Set Camera Target", "In", "Out", "In", nullptr, {{"Target", "Subject"}}},
      {"Get Current Camera", "In", "Out", "In", nullptr, {}},
      {"Set As Active Camera", "In", "Out", "In", nullptr, {}},
      {"Camera Color Filter", "On", nullptr, nullptr, "Off", {}},
      {"Vertigo",
       "In",
       "Loop Out",
       "Loop In",
       nullptr,
       {{"Focal Point", "Subject"}, {"Number of Frames", "4"}, {"Progression Curve", "0,0;0.5,0.7;1,1"}}},
      {"Camera Orbit", "In", "Out", "In", nullptr, {{"Target", "Subject"}}},
      {"Keyboard Camera Orbit", "On", nullptr, nullptr, "Off", {{"Target Position", "0,0,5"}}},
      {"Mouse Camera Orbit", "On", nullptr, nullptr, "Off", {{"Target Position", "0,0,5"}}},
      {"Joystick Camera Orbit", "On", nullptr, nullptr, "Off", {{"Target Position", "0,0,5"}}},
      // From the rigs module: the blocks that aim, frame, sweep and ride a rail.
      {"Compose", "On", nullptr, nullptr, "Off", {{"Target", "Subject"}, {"Look Ahead (s)", "0.5"}}},
      {"Frame Group", "On", nullptr, nullptr, "Off", {{"Group", "Group"}, {"Adjust", "Dolly Then Zoom"}}},
      {"Camera Collision", "On", nullptr, nullptr, "Off", {{"Target", "Subject"}, {"Strategy", "Preserve Distance"}}},
      {"Camera Path", "In", nullptr, nullptr, "Off", {{"Path", "Group"}, {"Loop", "TRUE"}}},
  };
  return blocks;
}

// A fresh host with both modules and a small scene: a target camera (every
// block accepts one) at (0, 2, -10) facing the entity "Subject" at (0, 0, 5),
// active, seen by the recording device, and a "Group" of two entities beside
// it (a group to frame, a rail to ride). The case changes what it tests.
class Rig {
 public:
  explicit Rig(const BlockRun& run) : run_(run) {
    std::string error;
    loaded_ = plugin_.Load(PluginPath(), host, error) && rigs_.Load(RigsPluginPath(), host, error);
    EXPECT_TRUE(loaded_) << error;
    HyHostScene& scene = host.Scene();
    subject = scene.CreateEntity("Subject");
    subject->SetPosition({0, 0, 5});
    Hy3dEntity* group = scene.CreateEntity("Group");
    for (const LuVector& at : {LuVector(2, 0, 4), LuVector(-2, 1, 7), LuVector(0, 3, 9)}) {
      Hy3dEntity* member = scene.CreateEntity("Group/" + std::to_string(group->GetChildren().size()));
      member->SetPosition(at);
      HyEntityHost::SetParent(*member, group);
    }
    camera = scene.CreateTargetCamera("Cam");
    camera->SetPosition({0, 2, -10});
    camera->LookAt({0, 0, 5});
    host.RenderContext().SetActiveCamera(camera);
    if (!loaded_) return;
    const HyObjectDeclaration* declaration = host.FindDeclaration(run.block);
    EXPECT_NE(declaration, nullptr) << run.block;
    if (!declaration) return;
    behavior = host.CreateBehavior(*declaration, camera, 0x10000, &error);
    EXPECT_NE(behavior, nullptr) << error;
    if (!behavior) return;
    for (const auto& [name, text] : run.values) SetText(name, text);
    if (run.loopFrom)
      host.Link(behavior, HyBehaviorHost::FindOutput(*behavior, run.loopFrom), behavior,
                HyBehaviorHost::FindInput(*behavior, run.loopTo), 1, &error);
  }
  ~Rig() {
    rigs_.Unload();
    plugin_.Unload();
  }

  bool Ready() const { return behavior != nullptr; }

  void SetText(std::string_view name, std::string_view text) {
    HyParameterSlot* slot = Slot(name);
    HyHostScene& scene = host.Scene();
    std::string error;
    ASSERT_TRUE(HyParameterSlotHost::AssignText(*slot, *host.GetParameterManager(), text, error,
                                                [&scene](std::string_view object) { return scene.Find(object); }))
        << error;
  }

  HyParameterSlot* Slot(std::string_view name) {
    if (const int in = HyBehaviorHost::FindInParameter(*behavior, name); in >= 0)
      return &HyBehaviorHost::InParameters(*behavior)[in];
    return &HyBehaviorHost::Locals(*behavior)[HyBehaviorHost::FindLocal(*behavior, name)];
  }

  // The scene started as a player starts it, then kFrames frames with the
  // devices driven by drive (called before each frame), checked after each.
  void Play(const std::function<void(HyHostInput&)>& drive, float frameMs = kFrameMs) {
    host.SendMessageToAll(HYMSG_SCENEACTIVATED);
    host.SendMessageToAll(HYMSG_RESET);
    behavior->ActivateInput(HyBehaviorHost::FindInput(*behavior, run_.start), true);
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame == 3 && run_.stop) behavior->ActivateInput(HyBehaviorHost::FindInput(*behavior, run_.stop), true);
      drive(host.Input());
      host.RunFrame(frameMs);
      ExpectSceneFinite(host.Scene(), frame);
    }
  }

  HyHostContext host;
  Hy3dEntity* subject = nullptr;
  HyTargetCamera* camera = nullptr;
  HyBehavior* behavior = nullptr;

 private:
  const BlockRun& run_;
  HyPlugin plugin_;
  HyPlugin rigs_;
  bool loaded_ = false;
};

// Every device held, so each orbit's driver steps.
void HoldDevices(HyHostInput& input) {
  input.SetKeyDown(HyKeyCodeFromName("Right Arrow"), true);
  input.SetKeyDown(HyKeyCodeFromName("PREVIOUS"), true);
  input.AddMouseMotion(4.0f, 1.0f, 120.0f);
  input.SetJoystickAxes(0, {0.5f, 0.3f, 0.0f});
  input.SetJoystickButton(0, 1, true);
}

// Each extreme written straight into the stored value of each numeric
// parameter, setting and local of each block (texts cannot carry NaN; a linked
// output or a block's own state can).
TEST(ExtremeValues, EveryNumericParameterSettingAndLocalOfEveryBlock) {
  for (const BlockRun& run : Blocks()) {
    // The slots to try, by list and index, read from a first instance.
    std::vector<std::pair<bool, std::size_t>> slots;  // (local, index)
    {
      Rig probe(run);
      ASSERT_TRUE(probe.Ready());
      for (std::size_t i = 0; i < HyBehaviorHost::InParameters(*probe.behavior).size(); ++i)
        slots.push_back({false, i});
      for (std::size_t i = 0; i < HyBehaviorHost::Locals(*probe.behavior).size(); ++i) slots.push_back({true, i});
    }
    for (const auto& [local, index] : slots) {
      for (int variant = 0;; ++variant) {
        Rig rig(run);
        ASSERT_TRUE(rig.Ready());
        HyParameterSlot& slot =
            local ? HyBehaviorHost::Locals(*rig.behavior)[index] : HyBehaviorHost::InParameters(*rig.behavior)[index];
        HyValue v = HyParameterSlotHost::Value(slot);
        std::string what;
        // Floats and vectors take every float extreme; integers every int one;
        // a curve takes control points at the float extremes.
        const std::size_t floats = std::size(kExtremes), ints = std::size(kIntExtremes);
        bool done = false;
        switch (v.kind) {
          case HyValueKind::Float:
          case HyValueKind::Angle:
          case HyValueKind::Percentage:
            if ((done = variant >= static_cast<int>(floats))) break;
            v.f = kExtremes[variant].value, what = kExtremes[variant].name;
            break;
          case HyValueKind::Vector:
            // All three components, then x alone.
            if ((done = variant >= static_cast<int>(2 * floats))) break;
            if (variant < static_cast<int>(floats)) {
              const float e = kExtremes[variant].value;
              v.v = {e, e, e}, what = std::string(kExtremes[variant].name) + " in x, y, z";
            } else {
              v.v = {kExtremes[variant - floats].value, 0.0f, 5.0f};
              what = std::string(kExtremes[variant - floats].name) + " in x";
            }
            break;
          case HyValueKind::Color:
            if ((done = variant >= static_cast<int>(floats))) break;
            v.c = {kExtremes[variant].value, 0.5f, kExtremes[variant].value, kExtremes[variant].value};
            what = kExtremes[variant].name;
            break;
          case HyValueKind::Curve:
            if ((done = variant >= static_cast<int>(floats))) break;
            v.curve = Hy2dCurve({{0.0f, 0.0f}, {0.5f, kExtremes[variant].value}, {1.0f, 1.0f}});
            what = std::string("curve through ") + kExtremes[variant].name;
            break;
          case HyValueKind::Bool:
          case HyValueKind::Int:
          case HyValueKind::Key:
          case HyValueKind::Enum:
            if ((done = variant >= static_cast<int>(ints))) break;
            v.i = kIntExtremes[variant], what = std::to_string(kIntExtremes[variant]);
            break;
          case HyValueKind::Entity:
          case HyValueKind::Camera: done = true; break;  // objects are not numbers
        }
        if (done) break;
        HyParameterSlotHost::Assign(slot, v);
        SCOPED_TRACE(std::string(run.block) + ": \"" + HyParameterSlotHost::Name(slot) + "\" (" +
                     (local ? "local " : "parameter ") + std::to_string(index) + ") = " + what);
        rig.Play(HoldDevices);
      }
    }
  }
}

// What is not a parameter: the frame time the host passes, the devices'
// readings, and where the camera and the entity stand.
struct Situation {
  const char* name;
  std::function<void(Rig&)> arrange;
  std::function<void(HyHostInput&)> drive;
  float frameMs;
};

TEST(ExtremeValues, FrameTimesDevicesAndPlacementsForEveryBlock) {
  std::vector<Situation> situations;
  for (const Extreme& e : kExtremes) {
    const float x = e.value;
    situations.push_back({"frame time", [](Rig&) {}, HoldDevices, x});
    situations.push_back({"mouse motion and wheel", [](Rig&) {},
                          [x](HyHostInput& input) {
                            HoldDevices(input);
                            input.AddMouseMotion(x, x, x);
                          },
                          kFrameMs});
    situations.push_back({"joystick axes", [](Rig&) {},
                          [x](HyHostInput& input) {
                            HoldDevices(input);
                            input.SetJoystickAxes(0, {x, x, x});
                          },
                          kFrameMs});
    if (std::isfinite(x)) {
      situations.push_back({"camera placed there",
                            [x](Rig& r) {
                              r.camera->SetPosition({x, x, x});
                            },
                            HoldDevices, kFrameMs});
      situations.push_back({"entity placed there",
                            [x](Rig& r) {
                              r.subject->SetPosition({x, -x, x});
                            },
                            HoldDevices, kFrameMs});
    }
  }
  // Zero-length directions: the camera on the point it orbits, aims at or frames.
  situations.push_back({"camera on the entity and the target point",
                        [](Rig& r) {
                          r.camera->SetPosition({0, 0, 5});
                          if (HyBehaviorHost::FindInParameter(*r.behavior, "Target Position") >= 0)
                            r.SetText("Target Position", "0,0,5");
                        },
                        HoldDevices, kFrameMs});
  situations.push_back({"camera aimed by a target camera's target on its own position",
                        [](Rig& r) {
                          r.camera->SetCameraTarget(r.subject);
                          r.subject->SetPosition({0, 2, -10});
                        },
                        HoldDevices, kFrameMs});
  // A camera whose parent stands at 1.7e38 holds a position of -1.7e38 in its frame.
  situations.push_back({"camera under a parent at 1.7e38",
                        [](Rig& r) {
                          Hy3dEntity* parent = r.host.Scene().CreateEntity("Far");
                          parent->SetPosition({kMax / 2, kMax / 2, 0});
                          HyEntityHost::SetParent(*r.camera, parent);
                        },
                        HoldDevices, kFrameMs});
  for (const BlockRun& run : Blocks()) {
    for (std::size_t i = 0; i < situations.size(); ++i) {
      const Situation& s = situations[i];
      Rig rig(run);
      ASSERT_TRUE(rig.Ready());
      s.arrange(rig);
      SCOPED_TRACE(std::string(run.block) + ": " + s.name + " (situation " + std::to_string(i) + ", frame time " +
                   std::to_string(s.frameMs) + " ms)");
      rig.Play(s.drive, s.frameMs);
    }
  }
}

}  // namespace
