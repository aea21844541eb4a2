/*
 * Turns a scene's JSON text into a filled Scene and host context, and keeps the lookup between
 * instances and their ids. LoadScene chains ReadSceneFile, which caps the bytes taken in, to
 * LoadSceneText, which parses the text and hands the document to Build. The loaders report a
 * problem by throwing; ParseAndBuild turns that into a false return and an error text, while
 * running out of memory passes through to the caller. A failed load undoes nothing here, so the
 * Scene may be left partly filled.
 */
#include "player/scene/Scene.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>

#include "player/AllocationFaults.h"
#include "player/Limits.h"
#include "player/Messages.h"
#include "player/StopSignals.h"
#include "player/scene/SceneBehaviors.h"
#include "player/scene/JsonFreeing.h"
#include "player/scene/SceneErrors.h"
#include "player/scene/SceneJson.h"
#include "player/scene/SceneObjects.h"

using namespace SceneJson;

namespace {

// The top level: the run's length and viewport, then the objects, the active
// camera, the tracks, the behaviours, the links and the events, each able to
// name those before it.
void Build(const Json& root, HyHostContext& context, Scene& scene) {
  CheckKeys(root, "",
            {"frames", "frame_time_ms", "viewport", "ground", "objects", "active_camera", "tracks", "behaviors",
             "links", "events"});
  // A key left out keeps the default from Scene: 200 frames of 20 ms at 640 by 360.
  if (const Json* j = Find(root, "frames")) scene.frames = Integer(*j, "frames", 0, kMaxFrames);
  if (const Json* j = Find(root, "frame_time_ms")) {
    scene.frameTimeMs = Float(*j, "frame_time_ms");
    if (scene.frameTimeMs < 0.0f) Fail("frame_time_ms", "the frame time is negative");
  }
  if (const Json* j = Find(root, "viewport")) {
    if (!j->is_array() || j->size() != 2) Fail("viewport", "expected [width, height]");
    scene.width = Integer((*j)[0], "viewport[0]", 1, kMaxViewportSide);
    scene.height = Integer((*j)[1], "viewport[1]", 1, kMaxViewportSide);
  }
  if (const Json* j = Find(root, "ground")) {
    const std::optional<Ground> ground = GroundNamed(Text(*j, "ground"));
    if (!ground) Fail("ground", "expected \"grid\", \"solid\" or \"none\"");
    scene.ground = *ground;
  }
  const Json* objects = Find(root, "objects");
  if (!objects) Fail("objects", "missing: a scene lists its objects");
  // The loaders below look objects up in context.Scene(), so these are made first. The first
  // camera is kept as the fallback for the active one.
  HyCamera* firstCamera = LoadSceneObjects(*objects, context.Scene(), scene);
  scene.activeCamera = LoadActiveCamera(root, context.Scene(), firstCamera);
  if (const Json* j = Find(root, "tracks")) scene.tracks = LoadSceneTracks(*j, context.Scene());
  if (const Json* j = Find(root, "behaviors")) LoadSceneBehaviors(*j, context, scene);
  if (const Json* j = Find(root, "links")) LoadSceneLinks(*j, context, scene);
  if (const Json* j = Find(root, "events")) LoadSceneEvents(*j, context, scene);
  // Runs after LoadSceneLinks, since the warnings read each link's "from" without checking it
  // again.
  for (std::string& warning : UnlinkedLoopWarnings(Find(root, "links"), context, scene))
    scene.warnings.push_back(std::move(warning));
}

// Parses the text and builds the scene; the error may quote the author's text as it stands.
bool ParseAndBuild(const std::string& path, std::string_view text, HyHostContext& context, Scene& scene,
                   std::string& error) {
  scene.path = path;
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    error = NulByteLine(path, text, nul);
    return false;
  }
  // No handler here takes std::bad_alloc, so it leaves as it is. parse_error derives from
  // Json::exception and has to be caught before it.
  try {
    scene.document = Parse(text);
    AllocationFaultPoint("scene");
  } catch (const SceneFailure& f) {
    error = SceneFailureLine(path, f);
    return false;
  } catch (const Json::parse_error& e) {
    error = SyntaxErrorLine(path, text, e);
    return false;
  } catch (const Json::exception& e) {
    error = ParserErrorLine(path, text, e);
    return false;
  }
  try {
    Build(scene.document, context, scene);
  } catch (const SceneFailure& f) {
    error = SceneFailureLine(path, f);
    return false;
  } catch (const std::bad_alloc&) {
    throw;  // not the scene's fault: the run ends as out of memory
  } catch (const std::exception& e) {
    // A case the checks missed: still one line, never a crash.
    error = BuildErrorLine(path, e);
    return false;
  }
  return true;
}

}  // namespace

Scene::~Scene() {
  // The count is above zero only during unwinding; otherwise the library's own destructor frees
  // the document.
  if (std::uncaught_exceptions() > 0) FreeWithoutAllocating(document);
}

bool Scene::AddBehavior(const std::string& id, HyBehavior* behavior) {
  // The map refuses a taken id before the other two containers are touched, which keeps all three
  // in step.
  if (!by_id_.emplace(id, behavior).second) return false;
  id_of_.emplace(behavior, id);
  behaviors.emplace_back(id, behavior);
  return true;
}

HyBehavior* Scene::FindBehavior(std::string_view id) const {
  const auto it = by_id_.find(std::string(id));
  return it == by_id_.end() ? nullptr : it->second;
}

// The view points into the map's own string and lasts as long as that entry.
std::string_view Scene::IdOf(const HyBehavior& behavior) const {
  const auto it = id_of_.find(&behavior);
  return it == id_of_.end() ? std::string_view() : it->second;
}

bool LoadSceneText(const std::string& path, std::string_view text, HyHostContext& context, Scene& scene,
                   std::string& error) {
  const bool loaded = ParseAndBuild(path, text, context, scene, error);
  // Text quoted from the scene may hold line breaks, and the caller is promised one line.
  if (!loaded) error = OneLine(error);
  return loaded;
}

bool ReadSceneFile(const std::string& path, std::string& text, std::string& error, std::uint64_t maxBytes) {
  // "-" is standard input.
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    error = OneLine(path) + ": cannot read the scene file (" + std::strerror(errno) + ")";
    return false;
  }
  // Closes the file on the failures from here on, but leaves standard input open, as it was not
  // opened here.
  const auto fail = [&](const std::string& message) {
    if (fd != STDIN_FILENO) ::close(fd);
    error = OneLine(path) + ": " + message;
    return false;
  };
  if (S_ISDIR(info.st_mode)) return fail("is a directory, not a scene file");
  // A whole number of MiB is shown as such: 67108864 gives "64 MiB", 1000000 gives "1000000
  // bytes".
  const std::string tooLarge =
      "the scene file is larger than " +
      (maxBytes % (1u << 20) == 0 ? std::to_string(maxBytes >> 20) + " MiB" : std::to_string(maxBytes) + " bytes") +
      " (--max-scene-bytes raises the limit)";
  // Only a regular file's size is known beforehand; a pipe or device is measured as it is read.
  if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > maxBytes) return fail(tooLarge);
  // Read no more than the limit allows, so an endless source (/dev/zero) ends at once.
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR && !StopSignal()) continue;  // a stop signal ends the wait
    if (n < 0) return fail("cannot read the scene file");
    if (n == 0) break;
    // Checked before appending, so text never outgrows the limit: with 100000 allowed, 65536 held
    // and 40000 read, the sum 105536 is refused. Exactly maxBytes passes.
    if (text.size() + static_cast<std::uint64_t>(n) > maxBytes) return fail(tooLarge);
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (fd != STDIN_FILENO) ::close(fd);
  return true;
}

bool LoadScene(const std::string& path, HyHostContext& context, Scene& scene, std::string& error,
               std::uint64_t maxBytes) {
  std::string text;
  return ReadSceneFile(path, text, error, maxBytes) && LoadSceneText(path, text, context, scene, error);
}
