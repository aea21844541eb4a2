// The scene as the host and its tools use it: every object the host has, by
// name, owned here. Not installed: a member added here changes no layout a
// module compiles against.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyObjects.h"
#include "hy2/HyScene.h"

class HyCastTree;
class HyLog;

class HY_API HyHostScene : public HyScene {
 public:
  explicit HyHostScene(HyLog* log);
  ~HyHostScene();

  // Each returns null when the name is empty or already taken.
  HyBeObject* CreateObject(const std::string& name);
  Hy3dEntity* CreateEntity(const std::string& name);
  HyCamera* CreateCamera(const std::string& name);
  HyTargetCamera* CreateTargetCamera(const std::string& name);

  HyBeObject* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<HyBeObject>>& Objects() const { return objects_; }

  // Turns every target camera that has a target entity to face it.
  void AimTargetCameras();

 private:
  template <class T>
  T* Add(const std::string& name);

  HyLog* log_;
  std::vector<std::unique_ptr<HyBeObject>> objects_;
  // By name, for Find and the uniqueness check; the keys view the objects' own names.
  std::unordered_map<std::string_view, HyBeObject*> by_name_;
  std::vector<HyTargetCamera*> target_cameras_;
  // The casts' bounding volume hierarchy, brought up to date by each cast (RayCast, SphereCast).
  friend class HyScene;
  std::unique_ptr<HyCastTree> cast_tree_;
#ifdef HY2_TEST_SERVICE
  std::vector<const Hy3dEntity*> test_service_index_;  // the SDK test's host build only (HyTestService.h)
#endif
};
