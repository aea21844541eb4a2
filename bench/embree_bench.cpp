// Casts across the cast benchmarks' ground of unit boxes through Embree
// (Debian's libembree-dev), beside the scene's own tree: the ray of
// BM_SceneCast each frame, one box moved then that ray, and a build from
// scratch. Each box is a triangle geometry of its own (12 triangles), or an
// instance of one such box, so a hit names its box: k is "Box<k>". Embree
// runs on one thread (threads:1), as the scene's casts do, or on its default
// threads (threads:0) for what building and committing cost with them.
// Before timing, each row checks that both meet the same box at the same
// distance.
#include <embree3/rtcore.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "HyHostScene.h"
#include "HyLog.h"
#include "bench/BenchHost.h"
#include "bench/CastGround.h"

namespace {

// The unit box (an entity's default local box): its corners, and its faces
// as two triangles each, turned outwards.
constexpr float kCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                  {0.5f, 0.5f, -0.5f},   {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                  {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};
constexpr unsigned kTriangles[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                        {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};

// The box that moves: the one at (0, 0, 6), which the first frames' rays
// meet; it slides along x, by as much at every count.
int MovedBox(int count) {
  const int side = GroundSide(count);
  return (2 + side / 2) * side + side / 2;
}
LuVector MovedPlace(int count, float angle) {
  const LuVector at = GroundPlace(count, MovedBox(count));
  return {at.x + 0.3f * std::sin(7.0f * angle), at.y, at.z};
}

// How the ground is made an Embree scene. Static: at the default build
// quality. Dynamic: a scene meant to change, built fast
// (RTC_BUILD_QUALITY_LOW), a moved box's corners rewritten and its triangles
// refitted. Instanced: the same, each box an instance of one box, moved by
// its transform; the hit's instance names the box.
enum class Kind { kStatic, kDynamic, kInstanced };

// The ground as an Embree scene of one kind, on its own device.
class EmbreeGround {
 public:
  EmbreeGround(int count, int threads, Kind kind) : count_(count), kind_(kind) {
    const std::string config = threads > 0 ? "threads=" + std::to_string(threads) : "";
    device_ = rtcNewDevice(config.c_str());
    if (!device_) BenchFail("Embree made no device (error " + std::to_string(rtcGetDeviceError(nullptr)) + ")");
    rtcSetDeviceErrorFunction(
        device_,
        [](void*, RTCError code, const char* what) { BenchFail("Embree error " + std::to_string(code) + ": " + what); },
        nullptr);
    if (kind == Kind::kInstanced) {
      unitBox_ = rtcNewScene(device_);
      RTCGeometry box = NewBox();
      rtcCommitGeometry(box);
      rtcAttachGeometry(unitBox_, box);
      rtcReleaseGeometry(box);
      rtcCommitScene(unitBox_);
    }
    for (int k = 0; k < count; ++k) {
      if (kind == Kind::kInstanced) {
        boxes_.push_back(rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_INSTANCE));
        rtcSetGeometryInstancedScene(boxes_.back(), unitBox_);
      } else {
        boxes_.push_back(NewBox());
        if (kind == Kind::kDynamic) rtcSetGeometryBuildQuality(boxes_.back(), RTC_BUILD_QUALITY_REFIT);
      }
      PlaceBox(k, GroundPlace(count, k));
    }
    scene_ = NewScene(kind);
  }
  ~EmbreeGround() {
    rtcReleaseScene(scene_);
    for (RTCGeometry box : boxes_) rtcReleaseGeometry(box);
    if (unitBox_) rtcReleaseScene(unitBox_);
    rtcReleaseDevice(device_);
  }
  EmbreeGround(const EmbreeGround&) = delete;
  EmbreeGround& operator=(const EmbreeGround&) = delete;

  // A scene of the boxes as they stand, built: box k is geometry k.
  RTCScene NewScene(Kind kind) const {
    RTCScene scene = rtcNewScene(device_);
    if (kind != Kind::kStatic) {
      rtcSetSceneFlags(scene, RTC_SCENE_FLAG_DYNAMIC);
      rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_LOW);
    }
    for (int k = 0; k < count_; ++k) rtcAttachGeometryByID(scene, boxes_[k], static_cast<unsigned>(k));
    rtcCommitScene(scene);
    return scene;
  }

  // Moves box k to at, then brings the scene up to date.
  void Move(int k, const LuVector& at) {
    PlaceBox(k, at);
    rtcCommitScene(scene_);
  }

  // The ray along direction (any length but 0): the box it meets, and how far
  // along the ray, or false.
  bool Cast(const LuVector& direction, int& box, float& distance) const {
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit cast{};
    cast.ray.org_x = kCastOrigin.x, cast.ray.org_y = kCastOrigin.y, cast.ray.org_z = kCastOrigin.z;
    cast.ray.dir_x = direction.x / length, cast.ray.dir_y = direction.y / length, cast.ray.dir_z = direction.z / length;
    cast.ray.tnear = 0.0f, cast.ray.tfar = kCastLength;
    cast.ray.mask = ~0u;
    cast.hit.geomID = cast.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_, &context, &cast);
    if (cast.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
    box = static_cast<int>(kind_ == Kind::kInstanced ? cast.hit.instID[0] : cast.hit.geomID);
    distance = cast.ray.tfar;
    return true;
  }

 private:
  // A unit box of 12 triangles round the origin, not yet committed.
  RTCGeometry NewBox() const {
    RTCGeometry box = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* corners = static_cast<float*>(
        rtcSetNewGeometryBuffer(box, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 8));
    for (std::size_t c = 0; c < 8; ++c)
      for (std::size_t axis = 0; axis < 3; ++axis) corners[3 * c + axis] = kCorners[c][axis];
    auto* triangles = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(box, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), 12));
    for (std::size_t t = 0; t < 12; ++t)
      for (std::size_t c = 0; c < 3; ++c) triangles[3 * t + c] = kTriangles[t][c];
    return box;
  }

  // Box k at at, committed: its transform, or its corners.
  void PlaceBox(int k, const LuVector& at) {
    RTCGeometry box = boxes_[k];
    if (kind_ == Kind::kInstanced) {
      const float transform[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, at.x, at.y, at.z};
      rtcSetGeometryTransform(box, 0, RTC_FORMAT_FLOAT3X4_COLUMN_MAJOR, transform);
      rtcCommitGeometry(box);
      return;
    }
    auto* corners = static_cast<float*>(rtcGetGeometryBufferData(box, RTC_BUFFER_TYPE_VERTEX, 0));
    const float place[3] = {at.x, at.y, at.z};
    for (std::size_t c = 0; c < 8; ++c)
      for (std::size_t axis = 0; axis < 3; ++axis) corners[3 * c + axis] = place[axis] + kCorners[c][axis];
    rtcUpdateGeometryBuffer(box, RTC_BUFFER_TYPE_VERTEX, 0);
    rtcCommitGeometry(box);
  }

  int count_;
  Kind kind_;
  RTCDevice device_ = nullptr;
  RTCScene unitBox_ = nullptr;  // what each instance shows, when instanced
  RTCScene scene_ = nullptr;
  std::vector<RTCGeometry> boxes_;
};

// The scene's ground and Embree's cast a full turn of frames, or, with the
// one box moved each frame in both, the first 100 (the frames that meet it;
// Embree's commits are slow): both must meet the same box at distances
// within 1e-4 or meet none, and the rays must meet boxes (the moved one too)
// for the comparison to say anything.
void CheckAgree(int count, EmbreeGround& embree, bool move) {
  HyLog log;
  HyHostScene scene(&log);
  const std::vector<Hy3dEntity*> boxes = Ground(scene, count);
  int met = 0, metMoved = 0;
  for (int frame = 1; frame <= (move ? 100 : 700); ++frame) {
    const float angle = 0.01f * static_cast<float>(frame);
    if (move) {
      boxes[MovedBox(count)]->SetPosition(MovedPlace(count, angle));
      embree.Move(MovedBox(count), MovedPlace(count, angle));
    }
    HyRayHit hit;
    const bool ours = scene.RayCast(kCastOrigin, CastDirection(angle), kCastLength, {}, &hit);
    int box = -1;
    float distance = 0.0f;
    const bool theirs = embree.Cast(CastDirection(angle), box, distance);
    const int ourBox = ours ? static_cast<int>(std::stoi(hit.entity->GetName().substr(3))) : -1;
    if (ours != theirs || ourBox != box || (ours && std::abs(hit.distance - distance) > 1e-4f)) {
      char what[160];
      std::snprintf(what, sizeof what, "at frame %d the scene met box %d at %g, Embree box %d at %g", frame, ourBox,
                    ours ? hit.distance : 0.0, box, theirs ? distance : 0.0);
      BenchFail(what);
    }
    met += ours;
    metMoved += ours && ourBox == MovedBox(count);
  }
  if (met == 0 || (move && metMoved == 0)) BenchFail("the rays met no box, or not the moved one: nothing compared");
}

// BM_SceneCast's ray (every:0, sphere:0) through a static Embree scene.
void BM_EmbreeRayCast(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  EmbreeGround embree(count, 1, Kind::kStatic);
  CheckAgree(count, embree, false);
  float angle = 0.0f;
  int met = 0;
  for (auto _ : state) {
    angle += 0.01f;
    int box = 0;
    float distance = 0.0f;
    met += embree.Cast(CastDirection(angle), box, distance);
    benchmark::DoNotOptimize(distance);
  }
  if (met == 0) BenchFail("no cast met a box");
}
BENCHMARK(BM_EmbreeRayCast)->ArgName("objects")->Arg(100)->Arg(1000)->Arg(10000);

// One box moved, the scene committed, then the ray; the box's corners
// rewritten (instanced:0) or its instance's transform set (instanced:1).
void BM_EmbreeMoveOne(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  EmbreeGround embree(count, static_cast<int>(state.range(1)), state.range(2) != 0 ? Kind::kInstanced : Kind::kDynamic);
  CheckAgree(count, embree, true);
  float angle = 0.0f;
  int met = 0;
  for (auto _ : state) {
    angle += 0.01f;
    embree.Move(MovedBox(count), MovedPlace(count, angle));
    int box = 0;
    float distance = 0.0f;
    met += embree.Cast(CastDirection(angle), box, distance);
    benchmark::DoNotOptimize(distance);
  }
  if (met == 0) BenchFail("no cast met a box");
}
BENCHMARK(BM_EmbreeMoveOne)
    ->ArgNames({"objects", "threads", "instanced"})
    ->ArgsProduct({{100, 1000, 10000}, {1, 0}, {0, 1}});

// The same frame in the scene: the box placed, then the ray through the tree.
void BM_SceneMoveOneCast(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  HyLog log;
  HyHostScene scene(&log);
  Hy3dEntity* moved = Ground(scene, count)[MovedBox(count)];
  float angle = 0.0f;
  int met = 0;
  for (auto _ : state) {
    angle += 0.01f;
    moved->SetPosition(MovedPlace(count, angle));
    HyRayHit hit;
    met += scene.RayCast(kCastOrigin, CastDirection(angle), kCastLength, {}, &hit);
  }
  if (met == 0) BenchFail("no cast met a box");
}
BENCHMARK(BM_SceneMoveOneCast)->ArgName("objects")->Arg(100)->Arg(1000)->Arg(10000);

// A static scene of the boxes built from scratch (their geometries made once).
void BM_EmbreeBuild(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  const EmbreeGround embree(count, static_cast<int>(state.range(1)), Kind::kStatic);
  for (auto _ : state) rtcReleaseScene(embree.NewScene(Kind::kStatic));
}
BENCHMARK(BM_EmbreeBuild)->ArgNames({"objects", "threads"})->ArgsProduct({{100, 1000, 10000}, {1, 0}});

}  // namespace
