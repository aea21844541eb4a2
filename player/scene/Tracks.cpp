#include "player/scene/Tracks.h"
#include "HyEntityHost.h"

#include <algorithm>

#include "player/scene/SceneJson.h"
#include "player/scene/SceneObjects.h"

using namespace SceneJson;

namespace {

// --- Reading ---

Hy3dEntity& MovedObject(const Json& parent, const std::string& place, HyHostScene& scene, const char* missing) {
  const Json* j = Find(parent, "object");
  if (!j) Fail(Member(place, "object"), missing);
  return static_cast<Hy3dEntity&>(
      SceneObjectNamed(*j, Member(place, "object"), scene, HYCID_3DENTITY, ", which has no place in space"));
}

AimPoint ReadAim(const Json& j, const std::string& place, HyHostScene& scene, const Hy3dEntity& moved) {
  if (j.is_array()) return {Vector(j, place)};
  if (!j.is_string()) Fail(place, "expected [x, y, z] or an object's name");
  const auto& object = static_cast<const Hy3dEntity&>(
      SceneObjectNamed(j, place, scene, HYCID_3DENTITY, ", which has no place in space"));
  if (&object == &moved) Fail(place, Quote(object.GetName()) + " cannot look at itself");
  return {{}, &object};
}

// [[frame, value], ...] with frames in increasing order; read(value, place) reads one value.
template <class Value, class Read>
void ReadKeys(const Json& keys, const std::string& place, std::vector<int>& frames, std::vector<Value>& values,
              const char* shape, Read read) {
  if (!keys.is_array() || keys.empty()) Fail(place, std::string("expected [") + shape + ", ...]");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string keyPlace = Item(place, i);
    const Json& key = keys[i];
    if (!key.is_array() || key.size() != 2) Fail(keyPlace, std::string("expected ") + shape);
    const int frame = Integer(key[0], Item(keyPlace, 0), 0, 100000000);
    if (!frames.empty() && frame <= frames.back())
      Fail(Item(keyPlace, 0), "frame " + std::to_string(frame) + " is not after the key before it (frame " +
                                  std::to_string(frames.back()) + "): keys go in increasing frame order");
    frames.push_back(frame);
    values.push_back(read(key[1], Item(keyPlace, 1)));
  }
}

SceneTrack ReadTrack(const Json& t, const std::string& place, HyHostScene& scene) {
  CheckKeys(t, place, {"object", "keys", "look_at", "interpolation"});
  SceneTrack track;
  track.object = &MovedObject(t, place, scene, "missing: the object the track moves");
  if (const Json* j = Find(t, "interpolation")) {
    const std::string how = Text(*j, Member(place, "interpolation"));
    if (how == "smooth") track.interpolation = Interpolation::Smooth;
    else if (how != "linear")
      Fail(Member(place, "interpolation"), "unknown interpolation " + Quote(how) + " (linear or smooth)");
  }
  const Json* keys = Find(t, "keys");
  const Json* lookAt = Find(t, "look_at");
  if (!keys && !lookAt) Fail(place, "the track moves nothing: give \"keys\", \"look_at\" or both");
  if (keys)
    ReadKeys(*keys, Member(place, "keys"), track.positionFrames, track.positions, "[frame, [x, y, z]]",
             [](const Json& j, const std::string& p) { return Vector(j, p); });
  if (lookAt)
    ReadKeys(*lookAt, Member(place, "look_at"), track.aimFrames, track.aims, "[frame, [x, y, z] or an object's name]",
             [&](const Json& j, const std::string& p) { return ReadAim(j, p, scene, *track.object); });
  return track;
}

// --- Playing ---

// The key's aim point in the parent's frame, where the named object stands now.
LuVector PointOf(const AimPoint& aim, const Hy3dEntity* parent) {
  if (!aim.object) return aim.point;
  LuVector point;
  aim.object->GetPosition(&point, parent);
  return point;
}

// The value at the frame of keys at frames (increasing): the first value
// before the first key, the last after the last; value(i) is key i's value.
template <class ValueOf>
LuVector Interpolate(const std::vector<int>& frames, Interpolation how, int frame, ValueOf value) {
  const std::size_t count = frames.size();
  const auto next = static_cast<std::size_t>(std::upper_bound(frames.begin(), frames.end(), frame) - frames.begin());
  if (next == 0) return value(0);
  if (next == count) return value(count - 1);
  const std::size_t i = next - 1;
  const LuVector p0 = value(i), p1 = value(i + 1);
  const double span = static_cast<double>(frames[i + 1]) - frames[i];
  const auto s = static_cast<float>((static_cast<double>(frame) - frames[i]) / span);
  if (how == Interpolation::Linear) return p0 + (p1 - p0) * s;
  // Cubic Hermite with Catmull-Rom tangents: at key k the speed per frame is
  // (value k+1 - value k-1) over the frames between them, so it is continuous
  // across a key however the keys are spaced; it is zero at the first and
  // last key, so the motion also joins the holds before and after smoothly.
  // Scaled by the span, as the curve's parameter runs from 0 to 1 across it.
  const auto tangent = [&](std::size_t k) {
    if (k == 0 || k + 1 == count) return LuVector{};
    const double apart = static_cast<double>(frames[k + 1]) - frames[k - 1];
    return (value(k + 1) - value(k - 1)) * static_cast<float>(span / apart);
  };
  const float s2 = s * s, s3 = s2 * s;
  return p0 * (2 * s3 - 3 * s2 + 1) + tangent(i) * (s3 - 2 * s2 + s) + p1 * (3 * s2 - 2 * s3) +
         tangent(i + 1) * (s3 - s2);
}

}  // namespace

std::vector<SceneTrack> LoadSceneTracks(const Json& tracks, HyHostScene& scene) {
  if (!tracks.is_array()) Fail("tracks", std::string("expected an array, found ") + TypeName(tracks));
  std::vector<SceneTrack> loaded;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::string place = Item("tracks", i);
    SceneTrack track = ReadTrack(tracks[i], place, scene);
    const auto same = [&](const SceneTrack& t) { return t.object == track.object; };
    if (std::any_of(loaded.begin(), loaded.end(), same))
      Fail(Member(place, "object"), "another track already moves " + Quote(track.object->GetName()));
    loaded.push_back(std::move(track));
  }
  return loaded;
}

SceneMove LoadSceneMove(const Json& move, const std::string& place, HyHostScene& scene) {
  CheckKeys(move, place, {"object", "position", "look_at"});
  SceneMove loaded;
  loaded.object = &MovedObject(move, place, scene, "missing: the object to move");
  const Json* position = Find(move, "position");
  const Json* lookAt = Find(move, "look_at");
  if (!position && !lookAt) Fail(place, "the move does nothing: give \"position\", \"look_at\" or both");
  if (position) loaded.position = Vector(*position, Member(place, "position"));
  if (lookAt) loaded.lookAt = ReadAim(*lookAt, Member(place, "look_at"), scene, *loaded.object);
  return loaded;
}

void ApplySceneTracks(const std::vector<SceneTrack>& tracks, int frame) {
  // Every object is placed before any is turned, so an aim at a tracked object
  // finds it where its track puts it in this frame.
  for (const SceneTrack& track : tracks)
    if (!track.positions.empty())
      track.object->SetPosition(Interpolate(track.positionFrames, track.interpolation, frame,
                                            [&](std::size_t i) { return track.positions[i]; }),
                                HyEntityHost::GetParent(*track.object));
  for (const SceneTrack& track : tracks) {
    const Hy3dEntity* parent = HyEntityHost::GetParent(*track.object);
    if (!track.aims.empty())
      track.object->LookAt(Interpolate(track.aimFrames, track.interpolation, frame,
                                       [&](std::size_t i) { return PointOf(track.aims[i], parent); }),
                           parent);
  }
}

void ApplySceneMove(const SceneMove& move) {
  const Hy3dEntity* parent = HyEntityHost::GetParent(*move.object);
  if (move.position) move.object->SetPosition(*move.position, parent);
  if (move.lookAt) move.object->LookAt(PointOf(*move.lookAt, parent), parent);
}
