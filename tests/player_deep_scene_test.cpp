// Scenes nested deeper than any scene needs: refused in one line naming the
// depth, by every command that reads a scene, however deep the nesting goes
// (a copy of such a document would recurse once a level and end the process).
#include "tests/player_support.h"

#include "hy2/Hy2.h"
#include "player/Limits.h"
#include "player/scene/Scene.h"
#include "HyHostContext.h"

namespace {

// The scene's objects, with a comment of arrays or objects nested depth levels.
std::string SceneWithComment(int depth, bool objects) {
  std::string comment;
  for (int i = 0; i < depth; ++i) comment += objects ? R"({"a": )" : "[";
  comment += "0";
  for (int i = 0; i < depth; ++i) comment += objects ? "}" : "]";
  return R"({"objects": [{"name": "Cam", "class": "camera"}], "frames": 1, "comment": )" + comment + "}";
}

struct Deep {
  const char* name;
  const char* command;
  int depth;
  bool objects;
};
void PrintTo(const Deep& d, std::ostream* os) { *os << d.name; }

const Deep kDeep[] = {
    {"RunArraysJustBeyondTheLimit", "run", kMaxSceneNesting, false},
    {"RunArraysOfAHundredThousand", "run", 100000, false},
    {"RunObjectsOfAHundredThousand", "run", 100000, true},
    {"GraphArraysOfAHundredThousand", "graph", 100000, false},
};

class PlayerDeepScene : public ::testing::TestWithParam<Deep> {};

TEST_P(PlayerDeepScene, IsRefusedNamingTheDepth) {
  TempDir dir;
  const std::string scene = dir / "scene.json";
  WriteFile(scene, SceneWithComment(GetParam().depth, GetParam().objects));
  const HyplayResult result = RunHyplay({GetParam().command, scene}, dir);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "hyplay: " + scene + ": comment: arrays and objects nest deeper than " +
                            std::to_string(kMaxSceneNesting) + " levels\n");
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Scenes, PlayerDeepScene, ::testing::ValuesIn(kDeep),
                         [](const auto& test) { return std::string(test.param.name); });

// Up to the limit, a comment is a comment.
TEST(PlayerSceneNesting, ToTheLimitPlays) {
  TempDir dir;
  // The comment's levels below the scene's own object.
  WriteFile(dir / "scene.json", SceneWithComment(kMaxSceneNesting - 1, false));
  const HyplayResult result = RunHyplay({"run", dir / "scene.json"}, dir);
  EXPECT_EQ(result.status, 0) << result.err;
}

}  // namespace

namespace {

// A chain of objects, each the parent of the next: each placed in its
// parent's frame once, not through all the objects above it.
TEST(PlayerSceneChain, AHundredThousandObjectsLoadEachInItsParentsFrame) {
  constexpr int kObjects = 100000;
  const auto name = [](int i) { return std::string("o").append(std::to_string(i)); };
  nlohmann::json objects = nlohmann::json::array();
  for (int i = 0; i < kObjects; ++i) {
    nlohmann::json o = {{"name", name(i)}, {"position", {0, 1, 0}}};
    if (i > 0) o["parent"] = name(i - 1);
    objects.push_back(o);
  }
  HyHostContext context;
  Scene scene;
  std::string error;
  ASSERT_TRUE(LoadSceneText("chain.json", nlohmann::json{{"objects", objects}}.dump(), context, scene, error)) << error;
  const auto& last = *static_cast<Hy3dEntity*>(context.Scene().Find(name(kObjects - 1)));
  const LuVector at = last.GetWorldPosition();
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_EQ(at.y, static_cast<float>(kObjects));
  EXPECT_EQ(at.z, 0.0f);
}

// A cycle is named from the object whose parent leads into it.
TEST(PlayerSceneChain, ACycleIsNamedFromTheObjectThatLeadsIntoIt) {
  HyHostContext context;
  Scene scene;
  std::string error;
  EXPECT_FALSE(LoadSceneText(
      "cycle.json",
      R"({"objects": [{"name": "C", "parent": "A"}, {"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})",
      context, scene, error));
  EXPECT_EQ(error, "cycle.json: objects[0].parent: parent cycle: C -> A -> B -> A");
}

}  // namespace

namespace {

// A long chain of delay-0 links ending in a loop of two: only those two are
// drawn as a loop, each link's loop found once for the whole graph.
TEST(PlayerSceneChain, ALongChainOfLinksMarksOnlyItsLoop) {
  constexpr int kBehaviors = 20000;
  const auto id = [](int i) { return std::string("f").append(std::to_string(i)); };
  nlohmann::json behaviors = nlohmann::json::array(), links = nlohmann::json::array();
  for (int i = 0; i < kBehaviors; ++i) {
    behaviors.push_back({{"id", id(i)}, {"block", "Set FOV"}, {"owner", "Cam"}});
    if (i > 0) links.push_back({{"from", id(i - 1) + "/Out"}, {"to", id(i) + "/In"}});
  }
  links.push_back({{"from", id(kBehaviors - 1) + "/Out"}, {"to", id(kBehaviors - 2) + "/In"}});
  const nlohmann::json scene = {
      {"objects", {{{"name", "Cam"}, {"class", "camera"}}}}, {"behaviors", behaviors}, {"links", links}};
  TempDir dir;
  WriteFile(dir / "scene.json", scene.dump());
  const HyplayResult dot = RunHyplay({"graph", dir / "scene.json", "--format", "dot"}, dir);
  ASSERT_EQ(dot.status, 0) << dot.err;
  std::size_t loops = 0;
  for (std::size_t at = 0; (at = dot.out.find("penwidth=2.5", at)) != std::string::npos; ++at) ++loops;
  EXPECT_EQ(loops, 2u);
}

}  // namespace
