#include "hy2/HyScene.h"

template <class T>
T* HyScene::Add(const std::string& name) {
  if (name.empty() || Find(name)) return nullptr;
  auto object = std::make_unique<T>(name, log_);
  T* raw = object.get();
  objects_.push_back(std::move(object));
  by_name_.emplace(raw->GetName(), raw);
  if constexpr (std::is_same_v<T, HyTargetCamera>) target_cameras_.push_back(raw);
  return raw;
}

HyBeObject* HyScene::CreateObject(const std::string& name) { return Add<HyBeObject>(name); }
Hy3dEntity* HyScene::CreateEntity(const std::string& name) { return Add<Hy3dEntity>(name); }
HyCamera* HyScene::CreateCamera(const std::string& name) { return Add<HyCamera>(name); }
HyTargetCamera* HyScene::CreateTargetCamera(const std::string& name) { return Add<HyTargetCamera>(name); }

HyBeObject* HyScene::Find(std::string_view name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

void HyScene::AimTargetCameras() {
  for (HyTargetCamera* camera : target_cameras_) {
    if (const Hy3dEntity* target = camera->GetCameraTarget(); target && target != camera)
      camera->LookAt(target->GetWorldPosition(), nullptr, false);
  }
}
