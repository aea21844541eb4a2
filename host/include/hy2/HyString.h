// The host's growable string: three pointers, to the start of the storage, to
// the terminating zero, and to the end of the storage. The string owns its
// storage; these inline members allocate and free it in the module that calls
// them, so the strings of a plug-in's record are the plug-in's own memory.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

class HyString {
 public:
  HyString() = default;
  HyString(const HyString&) = delete;
  HyString& operator=(const HyString&) = delete;
  ~HyString() { std::free(begin_); }

  // [load] Replaces the string whole: frees the storage, allocates the new length
  // plus one and copies the characters with their terminating zero (text
  // null: the empty string). On allocation failure the string is left empty.
  HyString& operator=(const char* text) {
    const std::size_t length = text ? std::strlen(text) : 0;
    std::free(begin_);
    begin_ = end_ = storage_end_ = nullptr;
    char* storage = static_cast<char*>(std::malloc(length + 1));
    if (!storage) return *this;
    if (length) std::memcpy(storage, text, length);
    storage[length] = '\0';
    begin_ = storage;
    end_ = storage + length;
    storage_end_ = storage + length + 1;
    return *this;
  }

  const char* CStr() const { return begin_ ? begin_ : ""; }
  std::size_t Length() const { return static_cast<std::size_t>(end_ - begin_); }
  std::size_t Capacity() const { return static_cast<std::size_t>(storage_end_ - begin_); }

 private:
  friend struct HyAbiLayout;  // pins this layout (host/src/HyAbiLayout.cpp)
  char* begin_ = nullptr;
  char* end_ = nullptr;
  char* storage_end_ = nullptr;
};
