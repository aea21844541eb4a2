// Behaviour prototypes, block instances and the behaviour context.
//
// A prototype lists a block's triggers and parameters in declared order; each
// kind counts from 0, and local parameters and settings share one count. A
// block instance (HyBehavior) is made from a prototype and belongs to an
// owner object, its target. Blocks address everything by position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyParameter.h"
#include "hy2/HyTypes.h"

class HyBeObject;
class HyBehavior;
class HyContext;
class HyRenderContext;

// What the host hands a block function or callback on every call.
struct HyBehaviorContext {
  HyBehavior* Behavior = nullptr;
  float DeltaTime = 0.0f;  // milliseconds since the last frame
  HyContext* Context = nullptr;
  HyRenderContext* CurrentRenderContext = nullptr;
  int CallbackMessage = 0;  // callbacks only
  void* CallbackArgument = nullptr;
};

using HyBehaviorFunction = int (*)(const HyBehaviorContext& context);
using HyBehaviorCallback = int (*)(const HyBehaviorContext& context);

inline constexpr std::uint32_t HYBEHAVIOR_TARGETABLE = 0x40000;  // acts on its target

// A declared parameter: name, type and default text (none: no value until set).
struct HyParameterDeclaration {
  std::string name;
  HyGUID type;
  std::optional<std::string> default_text;
  bool setting = false;  // locals and settings share one list
};

class HY_API HyBehaviorPrototype {
 public:
  explicit HyBehaviorPrototype(std::string name) : name_(std::move(name)) {}

  // Each returns the index of what it declared.
  int DeclareInput(const char* name);
  int DeclareOutput(const char* name);
  int DeclareInParameter(const char* name, HyGUID type, const char* defaultText = nullptr);
  int DeclareOutParameter(const char* name, HyGUID type, const char* defaultText = nullptr);
  // name may be null: a local the author never sees.
  int DeclareLocalParameter(const char* name, HyGUID type, const char* defaultText = nullptr);
  int DeclareSetting(const char* name, HyGUID type, const char* defaultText = nullptr);

  void SetFlags(std::uint32_t flags) { flags_ = flags; }
  void SetFunction(HyBehaviorFunction function) { function_ = function; }
  void SetBehaviorFlags(std::uint32_t flags) { behavior_flags_ = flags; }
  void SetBehaviorCallbackFct(HyBehaviorCallback callback, std::uint32_t mask, void* argument) {
    callback_ = callback;
    callback_mask_ = mask;
    callback_argument_ = argument;
  }

  const std::string& GetName() const { return name_; }
  const std::vector<std::string>& Inputs() const { return inputs_; }
  const std::vector<std::string>& Outputs() const { return outputs_; }
  const std::vector<HyParameterDeclaration>& InParameters() const { return in_params_; }
  const std::vector<HyParameterDeclaration>& OutParameters() const { return out_params_; }
  const std::vector<HyParameterDeclaration>& Locals() const { return locals_; }  // settings included
  std::uint32_t GetFlags() const { return flags_; }
  HyBehaviorFunction GetFunction() const { return function_; }
  std::uint32_t GetBehaviorFlags() const { return behavior_flags_; }
  HyBehaviorCallback GetCallback() const { return callback_; }
  std::uint32_t GetCallbackMask() const { return callback_mask_; }
  void* GetCallbackArgument() const { return callback_argument_; }

 private:
  std::string name_;
  std::vector<std::string> inputs_, outputs_;
  std::vector<HyParameterDeclaration> in_params_, out_params_, locals_;
  std::uint32_t flags_ = 0;
  HyBehaviorFunction function_ = nullptr;
  std::uint32_t behavior_flags_ = 0;
  HyBehaviorCallback callback_ = nullptr;
  std::uint32_t callback_mask_ = 0;
  void* callback_argument_ = nullptr;
};

// Creates a prototype owned by the caller (the host), or null when the host
// cannot create one.
HY_API HyBehaviorPrototype* CreateHyBehaviorPrototype(const char* name);

// Copies between a slot's bytes and a place of the value's type. A vector goes
// float by float: copied whole, its 12 bytes would pass through integer
// registers and the stack on their way to or from the caller's floating-point
// registers, a delay on every frame of every block that reads or writes one.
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
// so a read by index is one check and one small copy. The name, type and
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

  const std::string& Name() const { return declaration_->name; }
  HyGUID Type() const { return declaration_->type; }
  bool IsSetting() const { return declaration_->setting; }
  HyValueKind Kind() const { return kind_; }

  // The value as the parser gives it (a curve copied out).
  HyValue Value() const;
  // Stores a value of the slot's kind (from the parser, say) and marks it set.
  void Assign(const HyValue& value);
  // Parses a text of the slot's type and stores it. On failure returns false,
  // keeps the value and sets error (an unregistered type, or the parser's message).
  bool AssignText(const HyParameterManager& types, std::string_view text, std::string& error,
                  const HyObjectResolver& resolve = {});

  // Copies the payload as a block reads it (HyValueSize(kind) bytes).
  void CopyTo(void* dest) const;
  // Takes the bytes a block writes; a curve kind takes a pointer to a curve
  // and copies the curve (which allocates: curves are not written per frame).
  void CopyFrom(const void* bytes);
  // The same for a place of a known type: one fixed-size copy when the sizes
  // agree, as they do whenever a block reads or writes its parameter's kind.
  // An untyped place (void) takes the copies above.
  //
  // A typed place of another size than the kind's takes only the bytes that
  // fit (and keeps the rest), so a read of the wrong type never writes past
  // it. The place is copied whole, in and out, on that path: the caller's
  // variable then stays in a register on the common one.
  template <class T>
  void Read(T* dest) const {
    if constexpr (std::is_void_v<T>) {
      CopyTo(dest);
    } else if (size_ == sizeof(T)) {
      HyCopyOut(dest, payload_);
    } else {
      unsigned char place[sizeof(T)];
      std::memcpy(place, dest, sizeof(T));
      std::memcpy(place, payload_, std::min<std::size_t>(size_, sizeof(T)));
      std::memcpy(dest, place, sizeof(T));
    }
  }
  // Copies the slot's own value into a place of its size and returns true;
  // false, with dest untouched, for any other case (no value, linked, another
  // size), which the full read sorts out.
  template <class T>
  bool ReadsOwnInto(T* dest) const {
    if constexpr (std::is_void_v<T>) {
      return false;
    } else {
      if (own_read_size_ != sizeof(T)) return false;
      HyCopyOut(dest, payload_);
      return true;
    }
  }
  // A write from a typed place of another size stores only the bytes it has
  // (a curve kind only ever takes a pointer to a curve).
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
  // Whether the slot holds a value (a linked input reads its source's instead).
  bool HasValue() const { return has_value_; }
  void SetHasValue(bool has) {
    has_value_ = has;
    UpdateOwnReadSize();
  }
  // The object an entity or camera slot holds (set or not), else null.
  HyBeObject* Object() const {
    if (kind_ != HyValueKind::Entity && kind_ != HyValueKind::Camera) return nullptr;
    HyBeObject* object = nullptr;
    std::memcpy(&object, payload_, sizeof object);
    return object;
  }

 private:
  friend class HyBehavior;  // keeps the link of an input
  Hy2dCurve* OwnCurve() const;

  void SetLinked(bool linked) {
    linked_ = linked;
    UpdateOwnReadSize();
  }
  void UpdateOwnReadSize() { own_read_size_ = has_value_ && !linked_ ? size_ : 0; }

  alignas(8) unsigned char payload_[16] = {};
  const HyParameterDeclaration* declaration_;
  HyValueKind kind_;
  std::uint8_t size_;
  bool linked_ = false;  // an input that reads the output its instance keeps for it
  bool has_value_ = false;
  // size_ when a read takes the slot's own bytes (it has a value and is not
  // linked), else 0: a read of a place of that size checks this one byte.
  std::uint8_t own_read_size_ = 0;

 public:
  // After the private part, so that all the flags share the last eight bytes.
  bool enabled = true;  // shown as usable in the authoring view
};

// The on/off states of a list of triggers, by position. The first 64 sit in
// one word inside the block instance, so the frame loop and a block's
// IsInputActive read them without following a pointer; a longer list keeps
// the rest in words of its own.
class HY_API HyTriggerStates {
 public:
  bool Get(std::size_t index) const { return (Word(index) >> (index % 64)) & 1u; }
  void Set(std::size_t index, bool on) {
    std::uint64_t& word = index < 64 ? first_ : more_[index / 64 - 1];
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    word = on ? word | bit : word & ~bit;
  }
  bool Any() const { return first_ != 0 || (more_ && AnyBeyondFirst()); }
  // Room for count triggers; those added start off.
  void Resize(std::size_t count);
  // Removes the trigger at index of count: the later ones move down by one.
  void Erase(std::size_t index, std::size_t count);
  void Clear();

 private:
  std::uint64_t Word(std::size_t index) const { return index < 64 ? first_ : more_[index / 64 - 1]; }
  bool AnyBeyondFirst() const;

  std::uint64_t first_ = 0;
  std::unique_ptr<std::uint64_t[]> more_;  // words for triggers 64 and on; null without
  std::uint32_t more_words_ = 0;
};

// A link from one instance's output to another's input.
struct HyLink {
  HyBehavior* from;
  int output;
  HyBehavior* to;
  int input;
  int delay;  // in frames: 0 the same frame, 1 the next, ...
};

class HY_API HyBehavior {
 public:
  // Builds an instance of the prototype. Default texts are parsed with the
  // manager; error is set and the instance has no value for a default that
  // does not parse. Locals declared without a default start at the type's
  // zero value; inputs and settings without one have no value.
  HyBehavior(const HyBehaviorPrototype& prototype, const HyParameterManager& types, HyBeObject* owner,
             int version, std::string* error = nullptr);
  HyBehavior(const HyBehavior&) = delete;
  HyBehavior& operator=(const HyBehavior&) = delete;

  // --- What blocks call ---

  // The object the block acts on (its owner), or null.
  HyBeObject* GetTarget() const { return target_; }
  // The version the instance was stored with.
  int GetVersion() const { return version_; }

  int IsInputActive(int index) const { return Valid(index, input_count_) && input_states_.Get(Index(index)) ? 1 : 0; }
  // Switches an input on or off; returns HY_OK or HY_ERR_INDEX.
  int ActivateInput(int index, bool active = true) {
    if (!Valid(index, input_count_)) return HY_ERR_INDEX;
    input_states_.Set(Index(index), active);
    return HY_OK;
  }
  // Fires (or unfires) an output; the host passes fired outputs along links.
  int ActivateOutput(int index, bool active = true) {
    if (!Valid(index, output_names_.size())) return HY_ERR_INDEX;
    output_states_.Set(Index(index), active);
    any_output_ = any_output_ || active;
    return HY_OK;
  }

  // Copies the parameter's value (HyValueSize bytes of its kind) to dest and
  // returns HY_OK. Without a value (declared without a default, never set, no
  // linked source with a value) returns HY_ERR_NOVALUE and leaves dest as the
  // caller pre-loaded it. A 2D curve reads as a const Hy2dCurve* to the stored
  // curve, an object as a HyBeObject*.
  //
  // The reads and the local write run on every frame of every block, so they
  // are inline: by index, no lookup, no allocation (T may be void).
  template <class T>
  int GetInputParameterValue(int index, T* dest) const {
    if (!Valid(index, in_params_.size()) || !dest) return HY_ERR_INDEX;
    const HyParameterSlot& own = in_params_[Index(index)];
    // Its own value into a place of its size, the common case: one test.
    if (own.ReadsOwnInto(dest)) return HY_OK;
    // Its own value needs no kind check: it is of its own kind.
    const HyParameterSlot* slot = own.linked_ ? LinkedSource(index) : own.has_value_ ? &own : nullptr;
    if (!slot) return HY_ERR_NOVALUE;
    slot->Read(dest);
    return HY_OK;
  }
  // The object an entity or camera parameter holds, or null.
  HyBeObject* GetInputParameterObject(int index) const {
    if (!Valid(index, in_params_.size())) return nullptr;
    const HyParameterSlot& slot = ReadSlot(index);
    return slot.has_value_ ? slot.Object() : nullptr;
  }
  template <class T>
  int GetLocalParameterValue(int index, T* dest) const {
    if (!Valid(index, locals_.size()) || !dest) return HY_ERR_INDEX;
    const HyParameterSlot& slot = locals_[Index(index)];
    if (slot.ReadsOwnInto(dest)) return HY_OK;
    if (!slot.has_value_) return HY_ERR_NOVALUE;
    slot.Read(dest);
    return HY_OK;
  }
  // Copies HyValueSize bytes of the local's kind from value (size 0: the kind's size).
  template <class T>
  int SetLocalParameterValue(int index, const T* value, int /*size*/ = 0) {
    if (!Valid(index, locals_.size()) || !value) return HY_ERR_INDEX;
    HyParameterSlot& slot = locals_[Index(index)];
    slot.Write(value);
    slot.SetHasValue(true);
    return HY_OK;
  }
  int SetOutputParameterValue(int index, const void* value, int size = 0);
  int SetOutputParameterObject(int index, HyBeObject* object);
  // Makes an input parameter read an output parameter (of any instance; it must
  // outlive the link), or its own value again with null. HY_OK or HY_ERR_INDEX.
  int LinkInParameter(int index, const HyParameterSlot* source);
  // The output an input parameter reads, or null when it reads its own value.
  const HyParameterSlot* InParameterSource(int index) const;
  // Greys an input parameter out in the authoring view (the value still reads).
  int EnableInputParameter(int index, bool enable);

  int GetInputCount() const { return static_cast<int>(input_count_); }
  int GetOutputCount() const { return static_cast<int>(output_names_.size()); }
  // Adds a trigger at the end; returns its index.
  int AddInput(const char* name);
  int AddOutput(const char* name);
  // Removes a trigger; later ones move down by one. Returns HY_OK or HY_ERR_INDEX.
  int DeleteInput(int index);
  int DeleteOutput(int index);

  // --- What the host and its tools use ---

  const HyBehaviorPrototype& Prototype() const { return *prototype_; }
  const std::string& GetInputName(int index) const { return input_names_.at(static_cast<std::size_t>(index)); }
  const std::string& GetOutputName(int index) const { return output_names_.at(static_cast<std::size_t>(index)); }
  // Index by name, or -1.
  int FindInput(std::string_view name) const;
  int FindOutput(std::string_view name) const;
  int FindInParameter(std::string_view name) const;
  int FindOutParameter(std::string_view name) const;
  int FindLocal(std::string_view name) const;  // settings included

  // The slots of each list, in declared order (all three in one block of memory).
  std::span<HyParameterSlot> InParameters() { return in_params_; }
  std::span<HyParameterSlot> OutParameters() { return out_params_; }
  std::span<HyParameterSlot> Locals() { return locals_; }
  std::span<const HyParameterSlot> InParameters() const { return in_params_; }
  std::span<const HyParameterSlot> OutParameters() const { return out_params_; }
  std::span<const HyParameterSlot> Locals() const { return locals_; }

  bool IsInputParameterEnabled(int index) const;
  bool IsOutputActive(int index) const;
  bool AnyInputActive() const { return input_states_.Any(); }
  // False when no output has fired since the last ClearOutputs: the host then
  // leaves the outputs untouched (most frames of most blocks fire nothing).
  bool AnyOutputFired() const { return any_output_; }
  // Asks the caches for what a call reads, ahead of the call (hints only):
  // first the instance's own two lines, then, once they have arrived, its
  // working set. That is its locals (a block's state, read on every call), the
  // first lines of its input parameters (the rest are often read only on some
  // frames, and a line asked for but not read takes memory bandwidth from the
  // instances after it) and the first two lines of its target. Always inlined:
  // a prefetch has no effect the compiler can see, so it drops a call to an
  // out-of-line copy of these as a call to a pure function.
  [[gnu::always_inline]] void PrefetchInstance() const {
    __builtin_prefetch(this);
    __builtin_prefetch(reinterpret_cast<const char*>(this) + 64);
  }
  [[gnu::always_inline]] void PrefetchWorkingSet() const {
    PrefetchLines(in_params_, kPrefetchInputLines);
    PrefetchLines(locals_, kPrefetchLocalLines);
    if (target_) {
      __builtin_prefetch(target_);
      __builtin_prefetch(reinterpret_cast<const char*>(target_) + 64);
    }
  }
  static constexpr std::size_t kPrefetchLocalLines = 8;
  static constexpr std::size_t kPrefetchInputLines = 2;
  // Outputs fired since the last call, cleared by the host after it passes them on.
  void ClearOutputs();
  // Output parameters written since the last call (by index), cleared likewise.
  const std::vector<int>& WrittenOutParameters() const { return written_; }
  bool AnyOutParameterWritten() const { return any_written_; }
  void ClearWrittenOutParameters() {
    if (!any_written_) return;  // no store into a line that has not changed
    written_.clear();
    any_written_ = false;
  }

 private:
  friend class HyContext;  // keeps the frame loop's state of the instance in it

  // The slot a valid input reads: its own, or the linked output.
  const HyParameterSlot& ReadSlot(int index) const {
    const HyParameterSlot& own = in_params_[Index(index)];
    return own.linked_ ? *sources_[Index(index)] : own;
  }
  // The output a linked input reads when it has a value of the input's kind; else null.
  const HyParameterSlot* LinkedSource(int index) const {
    const HyParameterSlot& source = *sources_[Index(index)];
    // A linked source of another kind gives no value: its bytes mean something else.
    return source.has_value_ && source.Kind() == in_params_[Index(index)].Kind() ? &source : nullptr;
  }
  static bool Valid(int index, std::size_t size) { return static_cast<std::size_t>(index) < size; }
  [[gnu::always_inline]] static void PrefetchLines(std::span<const HyParameterSlot> slots, std::size_t lines) {
    const char* first = reinterpret_cast<const char*>(slots.data());
    const std::size_t bytes = std::min(lines * 64, slots.size_bytes());
    for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(first + offset);
  }
  static std::size_t Index(int index) { return static_cast<std::size_t>(index); }

  // What the frame loop and every block call read fills the first two cache
  // lines (the trigger states' word and pointer end the first), so that a
  // frame touches as few lines of the instance as it can. The instance is
  // aligned to a line for that.
  alignas(64) const HyBehaviorPrototype* prototype_;
  HyBeObject* target_;
  std::span<HyParameterSlot> in_params_, locals_;
  HyTriggerStates input_states_;
  std::uint32_t input_count_ = 0;  // input_names_.size(), kept beside the states
  // The frame loop's state (HyContext).
  int start_frame_ = -1;        // the frame whose start state was taken
  int calls_ = 0;               // in the current frame
  int last_result_ = 0;         // of the last call
  bool again_ = false;          // returned 1: called next frame
  bool start_active_ = false;   // active at the frame's start: the sweep calls it
  bool queued_ = false;         // waits for the sweep or in the queue of linked calls
  bool any_output_ = false;     // an output fired since ClearOutputs
  bool any_written_ = false;    // written_ is not empty; kept here so a frame need not read written_
  bool loop_reported_ = false;
  int version_;
  // Read when outputs fire, by tools, or never per frame.
  HyTriggerStates output_states_;
  std::vector<int> written_;
  std::vector<std::string> input_names_, output_names_;
  std::span<HyParameterSlot> out_params_;
  std::vector<HyParameterSlot> slots_;  // inputs, then outputs, then locals and settings
  std::vector<const HyParameterSlot*> sources_;  // by input parameter; empty until one is linked
  const HyContext* context_ = nullptr;  // the context that made it and calls it
  std::vector<HyLink> out_links_;       // from this instance's outputs
  std::vector<int> reported_;           // error codes the context has logged
};
