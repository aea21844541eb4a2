// A scene file's JSON document, freed without allocating while an exception
// unwinds. The JSON library frees a document through a stack of its own on the
// heap, which cannot be had once memory has run out: the std::bad_alloc that
// unwinds the run would end the process from a destructor. Emptied from the
// leaves up instead, every container is freed holding nothing, which needs no
// stack (the depth is the scene parser's, which it bounds).
#pragma once

#include <nlohmann/json.hpp>

class SceneDocument : public nlohmann::ordered_json {
 public:
  using nlohmann::ordered_json::basic_json;
  using nlohmann::ordered_json::operator=;
  SceneDocument() = default;
  SceneDocument(const SceneDocument&) = default;
  SceneDocument(SceneDocument&&) = default;
  SceneDocument& operator=(const SceneDocument&) = default;
  SceneDocument& operator=(SceneDocument&&) = default;
  ~SceneDocument();
};

// Empties value from the leaves up; allocates nothing.
void FreeWithoutAllocating(nlohmann::ordered_json& value) noexcept;
