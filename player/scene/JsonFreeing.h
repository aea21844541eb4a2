// Freeing a JSON document while memory has run out. The JSON library frees a
// document through a stack of its own on the heap, which cannot be had then:
// the std::bad_alloc that unwinds the run would end the process from a
// destructor. Emptied from the leaves up instead, every container is freed
// holding nothing, which needs no stack (the depth is the scene parser's,
// which it bounds).
#pragma once

#include <nlohmann/json.hpp>

// Empties value from the leaves up; allocates nothing.
void FreeWithoutAllocating(nlohmann::ordered_json& value) noexcept;
