// Scenes nested deeper than any scene needs: refused in one line naming the
// depth, by every command that reads a scene, however deep the nesting goes
// (a copy of such a document would recurse once a level and end the process).
#include "tests/player_support.h"

#include "player/Limits.h"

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
