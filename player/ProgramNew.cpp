// hyplay's operator new: malloc, with a reserve for the way out of memory
// run out, and failing once a test has asked for it (see AllocationFaults.h).
// Linked into the program only, not into the tests, which have allocators of
// their own.
//
// The reserve: the first allocation that fails frees it before std::bad_alloc
// is thrown, so that what the unwinding run still allocates (a JSON
// library's document being parsed frees itself through a stack on the heap)
// finds room, and the run ends with its one line instead of an abort.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "player/AllocationFaults.h"

namespace {

constexpr std::size_t kReserveBytes = std::size_t{16} << 20;
void* reserve = std::malloc(kReserveBytes);  // never touched: address space, not memory

void* Allocate(std::size_t size, std::size_t alignment) noexcept {
  if (AllocationsFail()) return nullptr;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
  for (;;) {
    if (void* p = Allocate(size, alignment)) return p;
    if (reserve) {
      std::free(reserve);
      reserve = nullptr;
      throw std::bad_alloc();
    }
    // As the standard's operator new: the new-handler may free memory, else bad_alloc.
    const std::new_handler handler = std::get_new_handler();
    if (!handler || AllocationsFail()) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
