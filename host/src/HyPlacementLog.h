// The host-wide log of entities whose box stands or covers somewhere new
// (their placement, parent, size, box or triangles changed; what lies below
// them moved with them). A scene's cast tree reads the log from where it last
// stopped, so it brings up to date only the entities that moved.
#pragma once

#include <cstdint>
#include <span>

class Hy3dEntity;

void HyNotePlacement(const Hy3dEntity* entity);

// The entities noted from count on: false when the log no longer holds them
// all (too many moves since), and the tree compares every entity instead.
// now is the count to read from next time.
class HyPlacementLog {
 public:
  template <class Each>
  static bool Since(std::uint64_t count, std::uint64_t& now, Each each);

 private:
  static constexpr std::size_t kSize = 4096;
  static bool Read(std::uint64_t count, std::uint64_t& now, const Hy3dEntity** into, std::size_t& read);
};

template <class Each>
bool HyPlacementLog::Since(std::uint64_t count, std::uint64_t& now, Each each) {
  const Hy3dEntity* entities[kSize];
  std::size_t read = 0;
  if (!Read(count, now, entities, read)) return false;
  for (std::size_t k = 0; k < read; ++k) each(entities[k]);
  return true;
}
