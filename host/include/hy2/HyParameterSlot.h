// A block instance's stored parameter, and the copies between its bytes and
// a destination of the value's type: the inline code HyBehavior's reads and
// writes by index run. A block never holds a slot; the host reaches the rest
// of one through HyParameterSlotHost (host/src/HyParameterSlotHost.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "hy2/HyApi.h"
#include "hy2/HyParameter.h"
#include "hy2/HyPrototype.h"

class HyBeObject;
class HyBehavior;

// Copies between a slot's bytes and a destination or source of the value's
// type. Vectors float by float: see docs/performance.md.
template <class T>
void HyCopyOut(T* to, const unsigned char* from) {
  std::memcpy(to, from, sizeof(T));
}
inline void HyCopyOut(LuVector* to, const unsigned char* from) {
  std::memcpy(&to->x, from, sizeof(float));
  std::memcpy(&to->y, from + sizeof(float), sizeof(float));
  std::memcpy(&to->z, from + 2 * sizeof(float), sizeof(float));
}
template <class T>
void HyCopyIn(unsigned char* to, const T* from) {
  std::memcpy(to, from, sizeof(T));
}
inline void HyCopyIn(unsigned char* to, const LuVector* from) {
  std::memcpy(to, &from->x, sizeof(float));
  std::memcpy(to + sizeof(float), &from->y, sizeof(float));
  std::memcpy(to + 2 * sizeof(float), &from->z, sizeof(float));
}

// A stored parameter of a block instance, 32 bytes. The value is kept the way
// blocks read it: HyValueSize(kind) bytes at the front of the payload (a 2D
// curve as a pointer to the slot's own curve, an object as a pointer to it),
// so a read by index is a few flag tests and one small copy. The name, type and
// setting flag stay in the prototype's declaration, which outlives the slot;
// the output an input is linked to stays with its instance (LinkInParameter).
class HY_API HyParameterSlot {
 public:
  HyParameterSlot(const HyParameterDeclaration& declaration, HyValueKind kind);
  ~HyParameterSlot();
  // A slot owns its curve; it moves (as its instance's slot list is built) but is never copied.
  HyParameterSlot(HyParameterSlot&& other) noexcept;
  HyParameterSlot(const HyParameterSlot&) = delete;
  HyParameterSlot& operator=(const HyParameterSlot&) = delete;
  HyParameterSlot& operator=(HyParameterSlot&&) = delete;

  HyValueKind Kind() const { return kind_; }

  // Copies the payload as a block reads it (HyValueSize(kind) bytes).
  void CopyTo(void* dest) const;
  // Takes the bytes a block writes; a curve kind takes a pointer to a curve
  // and copies the curve (which allocates: curves are not written per frame).
  void CopyFrom(const void* bytes);
  // The same for a destination of a known type: one fixed-size copy when the
  // sizes agree, as they do whenever a block reads its parameter's kind. An
  // untyped destination (void) takes the copies above. A destination of
  // another size gets the bytes that fit and keeps the rest: a read of the
  // wrong type never writes past it.
  // Through a buffer on that path: see docs/performance.md.
  template <class T>
  void Read(T* dest) const {
    if constexpr (std::is_void_v<T>) {
      CopyTo(dest);
    } else if (size_ == sizeof(T)) {
      HyCopyOut(dest, payload_);
    } else {
      unsigned char buffer[sizeof(T)];
      std::memcpy(buffer, dest, sizeof(T));
      std::memcpy(buffer, payload_, std::min<std::size_t>(size_, sizeof(T)));
      std::memcpy(dest, buffer, sizeof(T));
    }
  }
  // A write from a typed source of another size stores the bytes that fit,
  // never reading past the source nor writing past the value (a curve kind
  // takes only a pointer to a curve).
  template <class T>
  void Write(const T* bytes) {
    if constexpr (std::is_void_v<T>) {
      CopyFrom(bytes);
    } else if (kind_ == HyValueKind::Curve) {
      if (sizeof(T) == sizeof(const Hy2dCurve*)) CopyFrom(bytes);
    } else if (size_ == sizeof(T)) {
      HyCopyIn(payload_, bytes);
    } else {
      std::memcpy(payload_, bytes, std::min<std::size_t>(size_, sizeof(T)));
    }
  }
  // The object an entity or camera slot holds (set or not), else null.
  HyBeObject* Object() const {
    if (kind_ != HyValueKind::Entity && kind_ != HyValueKind::Camera) return nullptr;
    HyBeObject* object = nullptr;
    std::memcpy(&object, payload_, sizeof object);
    return object;
  }

 private:
  friend struct HyAbiLayout;          // pins this layout (host/src/HyAbiLayout.cpp)
  friend class HyBehavior;            // keeps the link of an input
  friend struct HyBehaviorHost;       // links an input to an output (host/src/HyBehaviorHost.h)
  friend struct HyParameterSlotHost;  // the rest of the slot (host/src/HyParameterSlotHost.h)
  Hy2dCurve* OwnCurve() const;
  // Whether the slot holds a value (a linked input reads its source's instead).
  void SetHasValue(bool has) { has_value_ = has; }

  void SetLinked(bool linked) { linked_ = linked; }

  alignas(8) unsigned char payload_[16] = {};
  const HyParameterDeclaration* declaration_;
  HyValueKind kind_;
  std::uint8_t size_;
  bool linked_ = false;  // an input that reads the output its instance keeps for it
  bool has_value_ = false;
  bool enabled_ = true;  // shown as usable in the authoring view
};
