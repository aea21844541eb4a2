// Bad input to hyplay: each malformed scene, missing plug-in or unwritable
// output gives one line naming the file, the place and the problem, exit
// status 2, and leaves no output behind.
#include "tests/player_support.h"
#include "hy2/HyVersion.h"

namespace {

// One malformed scene and the complaint it must draw. The members only point at text, so a case
// has to be built from string literals or other text that lasts as long as the program; a view
// into a temporary std::string would dangle before the tests run.
struct BadCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores,
  // and must be unique within the table: googletest rejects other names and duplicates.
  const char* name;
  // A view carries its own length, which a plain C string could not do for NulByte. That literal
  // is given as 31 bytes, with the NUL as the 16th; without the count the view would stop after 15
  // bytes and the case would test a cut-off scene instead.
  std::string_view scene;
  // Compared as the beginning of what is printed, not as the whole line, so a case may stop early.
  // The syntax error cases end where the JSON parser's own wording goes on, which keeps them from
  // depending on its details.
  const char* message;  // what follows "hyplay: PATH: " on the line
};
// gtest shows a case by its name, not its bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Objects most cases build on.
#define OBJECTS R"("objects": [{"name": "Cam", "class": "camera"}, {"name": "Box"}])"

// Places are written as a path from the top of the scene: indices count from 0, and names chosen
// by the scene's author stand quoted in brackets, as in params["Angel"]. In the cases built on
// OBJECTS, "Cam" is objects[0] and "Box", having no class, counts as an entity. OBJECTS is a macro
// because only literals join up with their neighbours. NumberInPlaceOfText needs the delimiter j,
// since the )" after "(mm" would end a plain raw string. Line and column count from 1: in
// NumberBeyondDouble the text 1e999 starts at column 44.
const BadCase kBadScenes[] = {
    {"SyntaxErrorGivesLineAndColumn", "{\n  \"objects\": [\n}", "line 3, column 1: syntax error while parsing value"},
    // The parser would end the text at the NUL and ignore what follows.
    {"NulByte", std::string_view("{\"frames\": 5,\n \0 \"objects\": []}", 31), "line 2, column 2: a NUL byte"},
    {"EmptyFile", "", "line 1, column 1: syntax error while parsing value - unexpected end of input"},
    {"TopLevelArray", "[1, 2]", "top level: expected an object, found an array"},
    {"NumberBeyondDouble", R"({"objects": [{"name": "A", "position": [0, 1e999, 0]}]})",
     "line 1, column 44: number overflow parsing '1e999'"},
    {"NumberBeyondFloat", R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
     "objects[0].position[1]: the number is too large for a float"},
    {"MissingObjects", R"({"frames": 3})", "objects: missing"},
    {"UnknownTopLevelKey", "{" OBJECTS R"(, "frame": 3})",
     "frame: unknown key (the keys here: frames, frame_time_ms, viewport, ground, objects, "
     "active_camera, tracks, behaviors, links, events, comment)"},
    {"UnknownGround", "{" OBJECTS R"(, "ground": "lawn"})", R"(ground: expected "grid", "solid" or "none")"},
    {"WrongTypeOfFrames", "{" OBJECTS R"(, "frames": "ten"})", "frames: expected a whole number, found a text"},
    // 2^63: one beyond a long long, shown as given.
    {"FramesBeyondALongLong", "{" OBJECTS R"(, "frames": 9223372036854775808})",
     "frames: expected a whole number from 0 to 100000000, found 9223372036854775808"},
    {"ViewportBeyondTheLimit", "{" OBJECTS R"(, "viewport": [16384, 100]})",
     "viewport[0]: expected a whole number from 1 to 8192, found 16384"},
    {"UnknownObjectKey", R"({"objects": [{"name": "Cam", "colour": [1, 0, 0]}]})",
     "objects[0].colour: unknown key (the keys here: name, class, parent, position, "
     "look_at, up, fov, near, far, projection, ortho_zoom, target, size, color, model, scale, animation, comment)"},
    {"KeyGivenTwice", R"({"objects": [{"name": "Cam", "class": "camera"}, {"name": "A", "name": "B"}]})",
     "objects[1].name: the key \"name\" is given twice"},
    {"UnknownClass", R"({"objects": [{"name": "Lamp", "class": "lamp"}]})", "objects[0].class: unknown class \"lamp\""},
    {"DuplicateName", R"({"objects": [{"name": "Cam"}, {"name": "Cam"}]})",
     "objects[1].name: another object is already named \"Cam\""},
    {"CameraKeyOnEntity", R"({"objects": [{"name": "Box", "fov": 1}]})",
     "objects[0].fov: \"fov\" is for cameras, and \"Box\" is an entity"},
    {"PlaceOfAPlainObject", R"({"objects": [{"name": "Director", "class": "object", "position": [0, 0, 0]}]})",
     "objects[0].position: \"Director\" is an object, which has no place in space"},
    {"AuthorsTextStaysOnOneLine", R"({"objects": [{"name": "Box", "parent": "C\nD"}]})",
     "objects[0].parent: no object is named \"C\\nD\""},
    {"UnknownParent", R"({"objects": [{"name": "Box", "parent": "Ghost"}]})",
     "objects[0].parent: no object is named \"Ghost\""},
    {"ParentCycle", R"({"objects": [{"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})",
     "objects[0].parent: parent cycle: A -> B -> A"},
    {"LookAtOwnPosition", R"({"objects": [{"name": "Cam", "position": [1, 2, 3], "look_at": [1, 2, 3]}]})",
     "objects[0].look_at: the point is the object's own position"},
    {"TargetOfPlainCamera", R"({"objects": [{"name": "Cam", "class": "camera", "target": "Cam"}]})",
     "objects[0].target: \"target\" is for target cameras, and \"Cam\" is a camera"},
    {"ColourOutOfRange", R"({"objects": [{"name": "Box", "color": [1, 2, 0]}]})",
     "objects[0].color[1]: a colour component is 0 to 1"},
    {"ActiveCameraNotACamera", "{" OBJECTS R"(, "active_camera": "Box"})",
     "active_camera: \"Box\" is an entity, not a camera"},
    {"UnknownBlock", "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set Fov", "owner": "Cam"}]})",
     "behaviors[0].block: no loaded plug-in declares a block named \"Set Fov\"; did you mean \"Set FOV\"?"},
    {"MisspeltBlock", "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set Fob", "owner": "Cam"}]})",
     "behaviors[0].block: no loaded plug-in declares a block named \"Set Fob\" (hyplay blocks lists those there are)"},
    {"DuplicateId", "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV"}, {"id": "f", "block": "Set FOV"}]})",
     "behaviors[1].id: another behavior already has the id \"f\""},
    {"UnknownOwner", "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV", "owner": "Ghost"}]})",
     "behaviors[0].owner: no object is named \"Ghost\""},
    {"OwnerOutsideTheCompatibleClass",
     "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV", "owner": "Box"}]})",
     "behaviors[0].owner: \"Box\" is an entity, and block \"Set FOV\" needs a camera as its owner"},
    // A camera is not enough for a block of target cameras.
    {"CameraOwnerOfATargetCameraBlock",
     "{" OBJECTS R"(, "behaviors": [{"id": "d", "block": "Dolly", "owner": "Cam"}]})",
     "behaviors[0].owner: \"Cam\" is a camera, and block \"Dolly\" needs a target camera as its owner"},
    {"UnknownParameter",
     "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV", "params": {"Angel": "0:50"}}]})",
     "behaviors[0].params[\"Angel\"]: block \"Set FOV\" has no input parameter \"Angel\""},
    {"TextThatDoesNotParse",
     "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV", "params": {"Angle": "fifty"}}]})",
     "behaviors[0].params[\"Angle\"]: \"fifty\" is not a valid Angle"},
    {"VectorWithoutCommas",
     "{" OBJECTS
     R"(, "behaviors": [{"id": "k", "block": "Keyboard Camera Orbit", "params": {"Target Position": "0 0 0"}}]})",
     "behaviors[0].params[\"Target Position\"]: \"0 0 0\" is not a valid Vector (expected x,y,z)"},
    {"BooleanInWords",
     "{" OBJECTS R"(, "behaviors": [{"id": "k", "block": "Keyboard Camera Orbit", "settings": {"Limits": "no"}}]})",
     "behaviors[0].settings[\"Limits\"]: \"no\" is not a valid Boolean (expected TRUE or FALSE)"},
    {"NumberInPlaceOfText",
     "{" OBJECTS R"j(, "behaviors": [{"id": "z", "block": "Set Zoom", "params": {"Focal Length (mm)": 50}}]})j",
     "behaviors[0].params[\"Focal Length (mm)\"]: expected the value's text"},
    {"UnknownSetting",
     "{" OBJECTS R"(, "behaviors": [{"id": "o", "block": "Keyboard Camera Orbit", "settings": {"Limit": "TRUE"}}]})",
     "behaviors[0].settings[\"Limit\"]: block \"Keyboard Camera Orbit\" has no setting \"Limit\""},
    {"SettingGivenAsParameter",
     "{" OBJECTS R"(, "behaviors": [{"id": "o", "block": "Keyboard Camera Orbit", "params": {"Returns": "TRUE"}}]})",
     "behaviors[0].params[\"Returns\"]: \"Returns\" is a setting of \"o\"; give it under \"settings\""},
    {"ParameterGivenAsSetting",
     "{" OBJECTS
     R"(, "behaviors": [{"id": "o", "block": "Keyboard Camera Orbit", "settings": {"Move Speed": "0:10"}}]})",
     "behaviors[0].settings[\"Move Speed\"]: \"Move Speed\" is an input parameter of \"o\"; give it under \"params\""},
    {"UnknownKeyText",
     "{" OBJECTS
     R"(, "behaviors": [{"id": "o", "block": "Camera Orbit", "settings": {"Key Speed x2": "Right Shfit"}}]})",
     "behaviors[0].settings[\"Key Speed x2\"]: \"Right Shfit\" is not a valid Keyboard Key"},
    {"UnsetUnknownName", "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV", "unset": ["Angel"]}]})",
     "behaviors[0].unset[0]: block \"Set FOV\" has no input parameter or setting \"Angel\""},
    {"SetAndUnsetAtOnce",
     "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV", "params": {"Angle": "0:5"}, "unset": ["Angle"]}]})",
     "behaviors[0].unset[0]: \"Angle\" is given a value and unset at once"},
    {"SourceOfAnotherType", "{" OBJECTS R"(, "behaviors": [{"id": "cur", "block": "Get Current Camera"},
        {"id": "f", "block": "Set FOV", "params": {"Angle": {"from": "cur/Current Camera"}}}]})",
     "behaviors[1].params[\"Angle\"].from: types differ: \"Angle\" is Angle, \"Current Camera\" is Camera"},
    {"SourceWithoutThatOutput", "{" OBJECTS R"(, "behaviors": [{"id": "cur", "block": "Get Current Camera"},
        {"id": "t", "block": "Camera Orbit", "params": {"Target": {"from": "cur/Camera"}}}]})",
     "behaviors[1].params[\"Target\"].from: behavior \"cur\" has no output parameter \"Camera\""},
    {"LinkToUnknownBehavior",
     "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV"}], "links": [{"from": "f/Out", "to": "g/In"}]})",
     "links[0].to: no behavior has the id \"g\""},
    {"LinkToUnknownInput",
     "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV"}], "links": [{"from": "f/Out", "to": "f/Inn"}]})",
     "links[0].to: behavior \"f\" has no input \"Inn\" (its inputs: \"In\")"},
    // Vertigo's outputs, in declared order, so the misspelt one is found among them.
    {"LinkFromUnknownOutput",
     "{" OBJECTS
     R"(, "behaviors": [{"id": "v", "block": "Vertigo"}], "links": [{"from": "v/LoopOut", "to": "v/Loop In"}]})",
     "links[0].from: behavior \"v\" has no output \"LoopOut\" (its outputs: \"Out\", \"Loop Out\")"},
    {"LinkEndWithoutSlash",
     "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV"}], "links": [{"from": "f", "to": "f/In"}]})",
     "links[0].from: expected \"id/Name\", found \"f\""},
    {"LinkDelayTooLong",
     "{" OBJECTS
     R"(, "behaviors": [{"id": "f", "block": "Set FOV"}], "links": [{"from": "f/Out", "to": "f/In", "delay": 5000}]})",
     "links[0]: a delay must be 0 to 1000 frames"},
    {"EventWithoutAction", "{" OBJECTS R"(, "events": [{"frame": 3}]})", "events[0]: the event does nothing"},
    {"EventBeforeTheStart", "{" OBJECTS R"(, "events": [{"frame": -1, "keys_down": ["A"]}]})",
     "events[0].frame: expected a whole number from 0 to 100000000, found -1"},
    {"UnknownKeyName", "{" OBJECTS R"(, "events": [{"frame": 1, "keys_down": ["Right Arow"]}]})",
     "events[0].keys_down[0]: unknown key name \"Right Arow\""},
    {"UnknownTrigger",
     "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV"}], "events": [{"frame": 0, "activate": "f/Go"}]})",
     "events[0].activate: behavior \"f\" has no input \"Go\" (its inputs: \"In\")"},
    {"JoystickAxisOutOfRange", "{" OBJECTS R"(, "events": [{"frame": 0, "joystick": {"axes": [2, 0, 0]}}]})",
     "events[0].joystick.axes[0]: an axis is -1 to 1"},
    {"SetOfUnknownBehavior", "{" OBJECTS R"(, "events": [{"frame": 0, "set": {"behavior": "x", "params": {}}}]})",
     "events[0].set.behavior: no behavior has the id \"x\""},
    {"SetWithUnparsableText", "{" OBJECTS R"(, "behaviors": [{"id": "f", "block": "Set FOV"}],
        "events": [{"frame": 4, "set": {"behavior": "f", "params": {"Angle": "0:x"}}}]})",
     "events[0].set.params[\"Angle\"]: \"0:x\" is not a valid Angle"},
    {"TrackOfUnknownObject", "{" OBJECTS R"(, "tracks": [{"object": "Ball", "keys": [[0, [0, 0, 0]]]}]})",
     "tracks[0].object: no object is named \"Ball\""},
    {"TrackKeysOutOfOrder",
     "{" OBJECTS R"(, "tracks": [{"object": "Box", "keys": [[10, [0, 0, 0]], [10, [1, 0, 0]]]}]})",
     "tracks[0].keys[1][0]: frame 10 is not after the key before it (frame 10)"},
    {"TrackKeyNotAVector", "{" OBJECTS R"(, "tracks": [{"object": "Box", "keys": [[0, [0, 0]]]}]})",
     "tracks[0].keys[0][1]: expected [x, y, z]"},
    {"TrackKeyNotAPair", "{" OBJECTS R"(, "tracks": [{"object": "Box", "keys": [[0, 0, 0]]}]})",
     "tracks[0].keys[0]: expected [frame, [x, y, z]]"},
    {"TrackLooksAtItself", "{" OBJECTS R"(, "tracks": [{"object": "Box", "look_at": [[0, "Box"]]}]})",
     "tracks[0].look_at[0][1]: \"Box\" cannot look at itself"},
    {"TrackUnknownInterpolation",
     "{" OBJECTS R"(, "tracks": [{"object": "Box", "keys": [[0, [0, 0, 0]]], "interpolation": "cubic"}]})",
     "tracks[0].interpolation: unknown interpolation \"cubic\" (linear or smooth)"},
    {"SecondTrackOfAnObject",
     "{" OBJECTS
     R"(, "tracks": [{"object": "Box", "keys": [[0, [0, 0, 0]]]}, {"object": "Box", "look_at": [[0, "Cam"]]}]})",
     "tracks[1].object: another track already moves \"Box\""},
    {"MoveOfAPlainObject",
     R"({"objects": [{"name": "Director", "class": "object"}],
         "events": [{"frame": 0, "move": {"object": "Director", "position": [0, 0, 0]}}]})",
     "events[0].move.object: \"Director\" is an object, which has no place in space"},
    {"MoveThatDoesNothing", "{" OBJECTS R"(, "events": [{"frame": 0, "move": {"object": "Box"}}]})",
     "events[0].move: the move does nothing"},
};

// Adds nothing to the googletest base but the parameter type. The scene cases and the command line
// cases need a fixture class each because a fixture takes its parameters in one type, and BadCase
// and BadRun differ.
class PlayerBadScene : public ::testing::TestWithParam<BadCase> {};

// Runs once for each entry of kBadScenes: writes the scene's bytes to a file, plays it with two
// outputs requested, then checks status, message, standard output and directory. The checks are
// EXPECT and not ASSERT, so a wrong status does not hide the message that explains it.
TEST_P(PlayerBadScene, OneLineExitTwoNoOutput) {
  // Made anew for each case, so that the directory listing at the end shows what this one run left
  // and nothing from the cases before it.
  TempDir dir;
  // The same text serves as the argument and as part of the expected message, so hyplay has to
  // print the path just as it was given.
  const std::string scene = dir / "scene.json";
  // Building the string from the view copies by length, so the bytes after the NUL in NulByte
  // reach the file too. Going through a char pointer would end the copy at the NUL.
  WriteFile(scene, std::string(GetParam().scene));
  // Both outputs are asked for although no scene here can be played. Without them the check for
  // leftover files could not fail, whatever hyplay did with its outputs on the way to the error.
  const HyplayResult result =
      RunHyplay({"run", scene, "--trace", dir / "trace.jsonl", "--plot", dir / "plot.svg"}, dir);
  EXPECT_EQ(result.status, 2);
  const std::string expected = "hyplay: " + scene + ": " + GetParam().message;
  // substr stops at the end of a shorter text, so a message that is too short gives a plain
  // mismatch and no exception. The full text is added to the failure because the comparison shows
  // only the part cut to the expected length.
  EXPECT_EQ(result.err.substr(0, expected.size()), expected) << result.err;
  // One newline here, together with the next check that it is the last character, means exactly
  // one complete line. This is what AuthorsTextStaysOnOneLine leans on: its parent name holds a
  // real line break once the JSON is read, and printing it unescaped would make the count 2.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.err.back(), '\n');
  EXPECT_EQ(result.out, "");
  // With the scene alone in the directory, neither trace.jsonl nor plot.svg is there, not even as
  // an empty or half-written file.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"scene.json"});
}

// The lambda puts the case's name in place of the running number googletest would use, giving
// Scenes/PlayerBadScene.OneLineExitTwoNoOutput/NulByte. A single case can then be picked with a
// filter, and adding entries in the middle of the table renames none of the others.
INSTANTIATE_TEST_SUITE_P(Scenes, PlayerBadScene, ::testing::ValuesIn(kBadScenes),
                         [](const auto& test) { return std::string(test.param.name); });

// Problems outside the scene file: the command line, the plug-in, the outputs.
struct BadRun {
  // Follows the same rule as the names of the scene cases: letters, digits and underscores, unique
  // in its table. A name may appear in both tables, as the suites differ.
  const char* name;
  // Starts with the command, such as run or blocks, not with the program's name. An empty string
  // is a real argument here and is passed on as one, which the Empty... cases depend on.
  std::vector<std::string> args;  // "@" is replaced by the test directory
  // Includes the file or option at fault, unlike BadCase::message, because here it is not always
  // the scene. It is matched as a beginning too: MissingPlugin stops after "cannot load the
  // plug-in: " and leaves the reason that follows open. It is a std::string, not a pointer,
  // because several messages are put together from parts at startup.
  std::string message;            // the whole line after "hyplay: ", "@" likewise
};
// googletest finds this through the argument's namespace, so it has to stay in the same namespace
// as BadRun.
void PrintTo(const BadRun& r, std::ostream* os) { *os << r.name; }

// Takes the text by value and edits that copy, leaving the table untouched. With dir "/tmp/x",
// "@/./out" becomes "/tmp/x/./out" and a lone "@" becomes the directory itself; text without "@",
// such as "-" or the empty string, comes back unchanged.
std::string Expand(std::string text, const std::string& dir) {
  // The loop has no step of its own: the condition finds the next '@' and the body replaces that
  // one character. The search starts from the front of the text on each pass, so dir must hold no
  // '@' itself.
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
  return text;
}

// A module built for the next host ABI (tests/next_abi): refused unloaded.
constexpr char kNextAbiModule[] = HY_BINARY_DIR "/next-abi/next_abi_module.so";
// Put together from the two version macros, so the expected text follows when the ABI number goes
// up. With a host at 3 and a next ABI of 4 it would begin "built for host ABI 4 (libhy2.so.4), but
// this host is ABI 3 (libhy2.so.3)". It must stay above kBadRuns, which reads it while being
// initialised: within one source file such objects are set up in the order they are defined.
const std::string kNextAbiRefusal = "built for host ABI " + std::to_string(HY_NEXT_ABI) + " (libhy2.so." +
                                    std::to_string(HY_NEXT_ABI) + "), but this host is ABI " +
                                    std::to_string(HY2_ABI_VERSION) + " (libhy2.so." + std::to_string(HY2_ABI_VERSION) +
                                    "): rebuild it against this host's SDK";

// Modules with one mistake each (tests/sdk/FaultyModule.cpp).
std::string Faulty(const char* module) { return std::string(HY_BINARY_DIR "/faulty-modules/") + module; }
// Serves the two cases about a block declared twice, as the plug-in that declares "Dolly" first.
// It is a plain char array, so an expression that joins text to it needs a std::string on one
// side.
constexpr char kCameras[] = HY_BINARY_DIR "/bin/cameras.so";

// Cases that name "@/scene.json" get the valid scene of 5 frames that the test below writes, so
// the fault lies in the arguments or in what they lead to. The picture cases rest on that count:
// frames run from 0 to 4, so the last picture is frame_000004.png, and --png-every 2 takes 0, 2
// and 4 and reaches the same name. Changing the number of frames means changing those names. Paths
// such as "@/./out" are spelt oddly on purpose and must appear in the message as typed, not tidied
// up.
const BadRun kBadRuns[] = {
    {"MissingScene", {"run", "@/none.json"}, "@/none.json: cannot read the scene file (No such file or directory)"},
    {"SceneIsADirectory", {"run", "@"}, "@: is a directory, not a scene file"},
    {"MissingPlugin", {"run", "@/scene.json", "--plugin", "@/none.so"}, "@/none.so: cannot load the plug-in: "},
    {"ForeignModule",
     {"run", "@/scene.json", "--plugin", HY_BINARY_DIR "/bin/libhy2.so"},
     HY_BINARY_DIR "/bin/libhy2.so: not a plug-in of this host: it does not export HyGetPluginInfoCount"},
    {"ModuleForAnotherHost",
     {"run", "@/scene.json", "--plugin", kNextAbiModule},
     std::string(kNextAbiModule) + ": not a plug-in of this host: " + kNextAbiRefusal},
    {"UnwritableTrace",
     {"run", "@/scene.json", "--trace", "@/no/such/dir/trace.jsonl"},
     "@/no/such/dir/trace.jsonl: cannot write (No such file or directory)"},
    // The trace is reserved before the plot fails: it must not be left behind.
    {"UnwritablePlotAfterTrace",
     {"run", "@/scene.json", "--trace", "@/trace.jsonl", "--plot", "@/no/plot.svg"},
     "@/no/plot.svg: cannot write (No such file or directory)"},
    {"OutputIsADirectory", {"run", "@/scene.json", "--trace", "@"}, "@: is a directory"},
    // Two outputs on one file, told by what the names lead to, not by their text.
    {"OneFileForTwoOutputs",
     {"run", "@/scene.json", "--trace", "@/out", "--plot", "@/./out"},
     "@/./out: given to both --trace and --plot"},
    {"StandardOutputForTwoOutputs",
     {"run", "@/scene.json", "--trace", "-", "--plot", "/dev/stdout"},
     "/dev/stdout: given to both --trace and --plot"},
    {"TraceOntoTheScene",
     {"run", "@/scene.json", "--trace", "@//scene.json"},
     "@//scene.json: --trace would overwrite the scene being played"},
    {"GraphOntoTheScene",
     {"graph", "@/scene.json", "-o", "@/./scene.json"},
     "@/./scene.json: -o would overwrite the scene being drawn"},
    // A picture's name is an output too: every PNG, or without --png-every the last frame's.
    {"TraceOnAPicture",
     {"run", "@/scene.json", "--out", "@/o", "--png-every", "2", "--trace", "@/o/frame_000004.png"},
     "@/o/frame_000004.png: given to both --trace and --out's pictures"},
    {"PlotOnTheLastPicture",
     {"run", "@/scene.json", "--out", "@/o", "--plot", "@/o/../o/frame_000004.png"},
     "@/o/../o/frame_000004.png: given to both --plot and --out's pictures"},
    {"RecordOntoTheScene",
     {"run", "@/scene.json", "--window", "--record", "@/./scene.json"},
     "@/./scene.json: --record would overwrite the scene being played"},
    // A scene is read up to a limit: an endless one ends at once.
    {"EndlessScene",
     {"run", "/dev/zero", "--trace", "@/trace.jsonl"},
     "/dev/zero: the scene file is larger than 64 MiB (--max-scene-bytes raises the limit)"},
    {"SceneOverTheLimitGiven",
     {"run", "@/scene.json", "--max-scene-bytes", "20"},
     "@/scene.json: the scene file is larger than 20 bytes (--max-scene-bytes raises the limit)"},
    {"EmptyScene", {"run", ""}, "scene: expected a file name, found an empty text"},
    {"EmptyTrace", {"run", "@/scene.json", "--trace", ""}, "--trace: expected a file name, found an empty text"},
    {"EmptyPlot", {"run", "@/scene.json", "--plot", ""}, "--plot: expected a file name, found an empty text"},
    {"EmptyGif", {"run", "@/scene.json", "--gif", ""}, "--gif: expected a file name, found an empty text"},
    {"EmptyOut", {"run", "@/scene.json", "--out", ""}, "--out: expected a file name, found an empty text"},
    {"EmptyRecord",
     {"run", "@/scene.json", "--window", "--record", ""},
     "--record: expected a file name, found an empty text"},
    {"EmptyPlugin", {"run", "@/scene.json", "--plugin", ""}, "--plugin: expected a file name, found an empty text"},
    {"BadSize",
     {"run", "@/scene.json", "--size", "640by360"},
     "--size: expected WxH such as 640x360, each 1 to 8192, found \"640by360\""},
    // The one limit of viewports and pictures, checked even when nothing is drawn.
    {"SizeBeyondTheLimit",
     {"run", "@/scene.json", "--size", "16384x100"},
     "--size: expected WxH such as 640x360, each 1 to 8192, found \"16384x100\""},
    {"NegativeFrames",
     {"run", "@/scene.json", "--frames", "-3"},
     "--frames: expected a whole number from 0 to 100000000, found -3"},
    {"FramesBeyondAnyInteger",
     {"run", "@/scene.json", "--frames", "99999999999999999999999"},
     "--frames: expected a whole number from 0 to 100000000, found 99999999999999999999999"},
    {"FramesRangeBackwards",
     {"run", "@/scene.json", "--frames", "5:3"},
     "--frames: expected a range A:B of frames, A included and B not, 0 <= A <= B <= 100000000, found 5:3"},
    {"FramesRangeNotANumber",
     {"run", "@/scene.json", "--frames", "5:"},
     "--frames: expected a range A:B of frames, A included and B not, 0 <= A <= B <= 100000000, found 5:"},
    // A window plays in real time from frame 0.
    {"FramesRangeInAWindow",
     {"run", "@/scene.json", "--window", "--frames", "2:4"},
     "--frames 2:4: a window plays from frame 0; a range starting later is for headless runs"},
    {"FrameTimeBeyondAFloat",
     {"run", "@/scene.json", "--frame-time", "1e400"},
     "--frame-time: expected milliseconds from 0 to 3.4e38, found 1e400"},
    {"FrameTimeNotANumber",
     {"run", "@/scene.json", "--frame-time", "NaN"},
     "--frame-time: expected milliseconds from 0 to 3.4e38, found NaN"},
    {"GifRateNotANumber",
     {"run", "@/scene.json", "--gif", "@/run.gif", "--gif-fps", "NaN"},
     "--gif-fps: expected GIF frames a second, a number above 0, found NaN"},
    {"GifDelayBeyondAGif",
     {"run", "@/scene.json", "--gif", "@/run.gif", "--gif-delay", "1e12"},
     "--gif-delay: expected milliseconds from 0 to 655350 (a GIF shows a frame 655.35 s at most), found 1e12"},
    // A video's kind is told by its name's ending, whatever case it is in.
    {"VideoOfAnUnknownKind",
     {"run", "@/scene.json", "--video", "@/run.avi"},
     "@/run.avi: cannot write a video of this kind: the name must end in .mp4 (H.264) or .webm (VP9)"},
    {"VideoToStandardOutput",
     {"run", "@/scene.json", "--video", "-"},
     "-: cannot write a video of this kind: the name must end in .mp4 (H.264) or .webm (VP9)"},
    {"VideoOnTheGif",
     {"run", "@/scene.json", "--gif", "@/run.webm", "--video", "@/./run.webm"},
     "@/./run.webm: given to both --gif and --video"},
    {"VideoQualityBeyondItsScale",
     {"run", "@/scene.json", "--video", "@/run.mp4", "--video-quality", "101"},
     "--video-quality: expected a whole number from 0 to 100, found 101"},
    {"VideoQualityWithoutVideo", {"run", "@/scene.json", "--video-quality", "50"}, "--video-quality requires --video"},
    // A frame rate needs time between frames.
    {"VideoWithoutFrameTime",
     {"run", "@/scene.json", "--video", "@/run.mp4", "--frame-time", "0"},
     "@/run.mp4: a video needs a frame time from 0.01 to 1e+08 ms, found 0 ms"},
    {"PicturesToADash",
     {"run", "@/scene.json", "--out", "-"},
     "--out: expected a directory name, found \"-\" (pictures cannot go to a stream)"},
    {"PngEveryZero",
     {"run", "@/scene.json", "--out", "@/pictures", "--png-every", "0"},
     "--png-every: expected a whole number from 1 to 100000000, found 0"},
    {"UnknownCommand", {"play", "x"}, "unknown command \"play\": expected run, graph or blocks"},
    {"RecordWithoutWindow", {"run", "@/scene.json", "--record", "@/rec.json"}, "--record requires --window"},
    {"TraceDetailWithoutTrace", {"run", "@/scene.json", "--trace-detail", "locals"}, "--trace-detail requires --trace"},
    {"UnknownFormat", {"blocks", "--format", "html"}, "--format: html not in"},
    {"BlocksFromForeignModule",
     {"blocks", "--plugin", HY_BINARY_DIR "/bin/libhy2.so"},
     HY_BINARY_DIR "/bin/libhy2.so: not a plug-in of this host: it does not export HyGetPluginInfoCount"},
    {"BlocksFromModuleForAnotherHost",
     {"blocks", "--plugin", kNextAbiModule},
     std::string(kNextAbiModule) + ": not a plug-in of this host: " + kNextAbiRefusal},
    {"BlocksFromMissingModule", {"blocks", "--plugin", "@/none.so"}, "@/none.so: cannot load the plug-in: "},
    // An exception out of a module is caught where the host calls it, and
    // refuses the module or its block instead of ending the process.
    {"ModuleThrowingFromItsInit",
     {"run", "@/scene.json", "--plugin", Faulty("throw_at_init.so")},
     Faulty("throw_at_init.so") + ": its init function threw an exception: at init"},
    {"ModuleThrowingFromRegistration",
     {"run", "@/scene.json", "--plugin", Faulty("throw_at_registration.so")},
     Faulty("throw_at_registration.so") + ": RegisterBehaviorDeclarations threw an exception: at registration"},
    {"ModuleThrowingFromACreationFunction",
     {"blocks", "--plugin", Faulty("throw_at_creation.so")},
     Faulty("throw_at_creation.so") +
         ": block \"Faulty\": no prototype: block \"Faulty\" could not create its prototype: "
         "its creation function threw an exception: at creation"},
    // A second block of a name would never be found; one of an identifier
    // would stand in for the first in stored scenes.
    {"ModuleRedeclaringACameraBlock",
     {"run", "@/scene.json", "--plugin", kCameras, "--plugin", Faulty("redeclare_a_camera_block.so")},
     Faulty("redeclare_a_camera_block.so") + ": block \"Dolly\" is declared twice: a loaded plug-in already declares a "
                                             "block of that name"},
    {"ModuleLoadedTwice",
     {"blocks", "--plugin", kCameras, "--plugin", kCameras},
     std::string(kCameras) +
         ": block \"Dolly\" is declared twice: a loaded plug-in already declares a block of that name"},
    {"ModuleReusingAnIdentifier",
     {"blocks", "--plugin", Faulty("reuse_an_identifier.so")},
     Faulty("reuse_an_identifier.so") + ": block \"Faulty Twin\" has the identifier (0x0FA017ED, 0x00000002) of block "
                                        "\"Faulty\" of this plug-in: each block needs an identifier of its own"},
};

// The counterpart of PlayerBadScene for whole command lines, with BadRun as its parameter.
class PlayerBadRun : public ::testing::TestWithParam<BadRun> {};

// Differs from the scene test in where the fault comes from: the scene on disk is good, and the
// arguments vary. Arguments and message go through Expand with the same directory, since its path
// is not known when the table is built.
TEST_P(PlayerBadRun, OneLineExitTwoNoOutput) {
  TempDir dir;
  // Stands in for each "@", in what is passed to hyplay and in what is expected back, so both
  // sides spell the directory alike.
  const std::string root = dir.Path().string();
  // Written for every case, even those that never name it, because the listing at the end expects
  // it. It has to stay valid: a fault in it could be reported in place of the one the case is
  // about.
  WriteFile(dir / "scene.json", R"({"objects": [{"name": "Cam", "class": "camera"}], "frames": 5})");
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(Expand(a, root));
  const HyplayResult result = RunHyplay(args, dir);
  EXPECT_EQ(result.status, 2);
  const std::string expected = "hyplay: " + Expand(GetParam().message, root);
  EXPECT_EQ(result.err.substr(0, expected.size()), expected) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  // Matters most where standard output is itself named as an output, as in
  // StandardOutputForTwoOutputs: the refusal has to come before any of the trace is written to it.
  EXPECT_EQ(result.out, "");
  // Covers directories as well as files: a case with --out "@/o" or "@/pictures" must not leave
  // the directory behind, and UnwritablePlotAfterTrace must not leave the trace.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"scene.json"});
}

// Gives names such as Runs/PlayerBadRun.OneLineExitTwoNoOutput/EmptyScene.
INSTANTIATE_TEST_SUITE_P(Runs, PlayerBadRun, ::testing::ValuesIn(kBadRuns),
                         [](const auto& test) { return std::string(test.param.name); });

// A hard link and a symbolic link to the scene are the scene: a recording
// onto either is refused before the window opens, and the scene stays whole.
TEST(PlayerRecordOntoTheScene, IsRefusedWhateverItsName) {
  TempDir dir;
  // Kept in a variable so that the file can be compared with it once both runs are over.
  const std::string sceneText = R"({"objects": [{"name": "Cam", "class": "camera"}], "frames": 5})";
  WriteFile(dir / "scene.json", sceneText);
  // A hard link is a second directory entry for the same file, with no link to follow, so
  // comparing resolved paths would not reveal it; only the identity of the file does. The scene
  // must be written first, as the link needs an existing file.
  std::filesystem::create_hard_link(dir / "scene.json", dir / "hard.json");
  // The target is relative and is looked up from the directory holding the link, so it leads to
  // this scene whatever the working directory is.
  std::filesystem::create_symlink("scene.json", dir / "soft.json");
  // Both runs share one directory and one scene, so damage done by either shows in the checks
  // after the loop.
  for (const char* name : {"hard.json", "soft.json"}) {
    // --window is needed to reach the check under test, as --record without it is refused for that
    // reason alone.
    const HyplayResult result = RunHyplay({"run", dir / "scene.json", "--window", "--record", dir / name}, dir);
    EXPECT_EQ(result.status, 2) << name;
    // The whole of the error output is compared here, final newline included, so nothing may come
    // before or after the refusal.
    EXPECT_EQ(result.err, "hyplay: " + (dir / name) + ": --record would overwrite the scene being played\n");
  }
  // The links share the scene's contents, so opening either for writing and emptying it would show
  // here even though hyplay had reported the right error.
  EXPECT_EQ(ReadFile(dir / "scene.json"), sceneText);
  // The names are expected in alphabetical order, not in the order they were created. The extra
  // parentheses are needed because braces do not keep the preprocessor from splitting macro
  // arguments at the commas.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"hard.json", "scene.json", "soft.json"}));
}

}  // namespace

namespace {

// A file a model names that is no file is refused saying what it is, not as
// memory run out (a directory read as a file) or as an empty file.
TEST(PlayerModelFiles, ABufferThatIsNoFileIsNamedForWhatItIs) {
  // Each entry pairs a buffer's URI with the words that must end the error line. "." is a
  // directory and "/dev/zero" is a device that never runs out of bytes, so neither can be read to
  // its end like an ordinary file.
  const struct {
    const char* uri;
    const char* problem;
  } cases[] = {{".", "is a directory, not a file"}, {"/dev/zero", "not a regular file"}};
  for (const auto& c : cases) {
    // Adds the URI to any failure in this pass, as the loop would otherwise not tell which of the
    // two it was.
    SCOPED_TRACE(c.uri);
    TempDir dir;
    // A small model whose fault is the buffer. The URI is spliced in between two raw strings
    // unescaped, which works for entries without quotes or backslashes. The scene has no nodes, so
    // nothing uses the buffer, and it must be refused all the same.
    WriteFile(dir / "m.gltf", std::string(R"({"asset": {"version": "2.0"}, "buffers": [{"uri": ")") + c.uri +
                                  R"(", "byteLength": 4}], "scenes": [{"nodes": []}], "scene": 0})");
    // The object names the model without a directory, and the model is written beside the scene.
    WriteFile(dir / "scene.json",
              R"({"objects": [{"name": "Cam", "class": "camera"}, {"name": "M", "model": "m.gltf"}], "frames": 1})");
    const HyplayResult result = RunHyplay({"run", dir / "scene.json"}, dir);
    EXPECT_EQ(result.status, 2) << result.err;
    // Looks inside the text and not at its start, so the wording before the problem is left open.
    // The newline in the searched text ties the problem to the end of a line, and the count below
    // makes that the only line; "is a directory, not a file" followed by further words would fail.
    EXPECT_NE(result.err.find(std::string(" : ") + c.problem + "\n"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

}  // namespace
