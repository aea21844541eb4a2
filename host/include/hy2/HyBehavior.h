// Block instances. A block instance (HyBehavior) is made from a prototype and
// belongs to an owner object, its target; it keeps its triggers' states and
// its parameters' values. This header gives a block everything it uses of the
// host's behaviour framework.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hy2/HyApi.h"
#include "hy2/HyBehaviorContext.h"
#include "hy2/HyParameter.h"
#include "hy2/HyParameterSlot.h"
#include "hy2/HyPrototype.h"
#include "hy2/HyTriggerStates.h"
#include "hy2/HyTypes.h"

class HyBeObject;
struct HyLink;        // the host's, kept in the instance a link starts from (host/src/HyLink.h)
class HyHostContext;  // the host's side of the engine context, which runs the instance

class HY_API HyBehavior {
 public:
  // The host builds instances (HyBehaviorHost::Create); a block only refers to one.
  HyBehavior(const HyBehavior&) = delete;
  HyBehavior& operator=(const HyBehavior&) = delete;
  ~HyBehavior();

  // Indexes count from 0 in declared order; one out of range gives
  // HY_ERR_INDEX (or 0, or null, as each says) and changes nothing.

  // [block, post-render] The object the block acts on (its owner, the
  // scene's), or null when the scene itself owns the block.
  HyBeObject* GetTarget() const { return target_; }
  // [block, post-render] The version the instance was stored with.
  int GetVersion() const { return version_; }

  // [block, post-render] 1 while the input is on, else 0.
  int IsInputActive(int index) const { return Valid(index, input_count_) && input_states_.Get(Index(index)) ? 1 : 0; }
  // [block] Switches an input on or off; returns HY_OK or HY_ERR_INDEX. While
  // an input is on, the frame loop calls the block every frame.
  int ActivateInput(int index, bool active = true) {
    if (!Valid(index, input_count_)) return HY_ERR_INDEX;
    input_states_.Set(Index(index), active);
    return HY_OK;
  }
  // [block] Fires (or unfires) an output; once the block function returns,
  // the host passes fired outputs along links and switches them off.
  int ActivateOutput(int index, bool active = true) {
    if (!Valid(index, output_names_.size())) return HY_ERR_INDEX;
    output_states_.Set(Index(index), active);
    any_output_ = any_output_ || active;
    return HY_OK;
  }

  // [block, post-render] Copies the parameter's value (HyValueSize bytes of
  // its kind) to dest and returns HY_OK. Without a value (declared without a
  // default, never set, no linked source with a value) returns HY_ERR_NOVALUE
  // and leaves dest as the caller pre-loaded it; a null dest gives HY_ERR_INDEX. A 2D curve reads as
  // a const Hy2dCurve* to the stored curve (the instance's, valid until the
  // parameter changes), an object as a HyBeObject* (the scene's, or null).
  //
  // The reads and the local write run on every frame of every block, so they
  // are inline: by index, no lookup, no allocation (T may be void).
  template <class T>
  int GetInputParameterValue(int index, T* dest) const {
    if (!Valid(index, in_params_.size()) || !dest) return HY_ERR_INDEX;
    const HyParameterSlot& own = in_params_[Index(index)];
    // Its own value needs no kind check: it is of its own kind.
    const HyParameterSlot* slot = own.linked_ ? LinkedSource(index) : own.has_value_ ? &own : nullptr;
    if (!slot) return HY_ERR_NOVALUE;
    slot->Read(dest);
    return HY_OK;
  }
  // [block, post-render] The object an entity or camera parameter holds (the
  // scene's), or null: none set, no value, or not an object parameter.
  HyBeObject* GetInputParameterObject(int index) const {
    if (!Valid(index, in_params_.size())) return nullptr;
    const HyParameterSlot& slot = ReadSlot(index);
    return slot.has_value_ ? slot.Object() : nullptr;
  }
  // [block, post-render] The same for a local parameter or setting.
  template <class T>
  int GetLocalParameterValue(int index, T* dest) const {
    if (!Valid(index, locals_.size()) || !dest) return HY_ERR_INDEX;
    const HyParameterSlot& slot = locals_[Index(index)];
    if (!slot.has_value_) return HY_ERR_NOVALUE;
    slot.Read(dest);
    return HY_OK;
  }
  // [block] Copies HyValueSize bytes of the local's kind from value (size 0:
  // the kind's size); the local keeps no pointer to value. Null: HY_ERR_INDEX.
  template <class T>
  int SetLocalParameterValue(int index, const T* value, int /*size*/ = 0) {
    if (!Valid(index, locals_.size()) || !value) return HY_ERR_INDEX;
    HyParameterSlot& slot = locals_[Index(index)];
    slot.Write(value);
    slot.SetHasValue(true);
    return HY_OK;
  }
  // [block] Copies the value as SetLocalParameterValue does (a curve kind
  // takes a pointer to a curve and copies the curve); inputs linked to the
  // output read the new value from then on. Null value: HY_ERR_INDEX.
  int SetOutputParameterValue(int index, const void* value, int size = 0);
  // [block] Stores an object (the scene's; null: none) in an entity or camera
  // output; HY_ERR_INDEX for an output of another type.
  int SetOutputParameterObject(int index, HyBeObject* object);
  // [block] Greys an input parameter out in the authoring view (the value still reads).
  int EnableInputParameter(int index, bool enable);

  // [block, post-render]
  int GetInputCount() const { return static_cast<int>(input_count_); }
  int GetOutputCount() const { return static_cast<int>(output_names_.size()); }
  // [block] Adds a trigger at the end, off (name copied; null: empty); returns
  // its index. Meant for a block callback reshaping its block on HYMSG_SETTINGSEDITED.
  int AddInput(const char* name);
  int AddOutput(const char* name);
  // [block] Removes a trigger; later ones move down by one, and so do the
  // links on them (those on the removed trigger are dropped, with the delayed
  // activations it was due). Returns HY_OK or HY_ERR_INDEX.
  int DeleteInput(int index);
  int DeleteOutput(int index);

 private:
  friend struct HyAbiLayout;     // pins this layout (host/src/HyAbiLayout.cpp)
  friend class HyHostContext;    // keeps the frame loop's state of the instance in it
  friend struct HyBehaviorHost;  // the host's operations on an instance (host/src/HyBehaviorHost.h)
  HyBehavior(const HyBehaviorPrototype& prototype, const HyParameterManager& types, HyBeObject* owner, int version,
             std::string* error);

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
  static std::size_t Index(int index) { return static_cast<std::size_t>(index); }

  // What the frame loop and every block call read fills the first two cache
  // lines (the trigger states' word and pointer end the first), so that a
  // frame touches as few cache lines of the instance as it can. The instance
  // is aligned to a cache line for that.
  alignas(64) const HyBehaviorPrototype* prototype_;
  HyBeObject* target_;
  std::span<HyParameterSlot> in_params_, locals_;
  HyTriggerStates input_states_;
  std::uint32_t input_count_ = 0;  // input_names_.size(), kept beside the states
  // The frame loop's state (the host's context).
  int start_frame_ = -1;       // the frame whose start state was taken
  int calls_ = 0;              // in the current frame
  int last_result_ = 0;        // of the last call
  bool again_ = false;         // returned 1: called next frame
  bool start_active_ = false;  // active at the frame's start: the sweep calls it
  bool queued_ = false;        // waits for the sweep or in the queue of linked calls
  bool any_output_ = false;    // an output fired since ClearOutputs
  bool any_written_ = false;   // written_ is not empty; kept here so a frame need not read written_
  bool loop_reported_ = false;
  int version_;
  // Read when outputs fire, by the host alone, or never per frame.
  HyTriggerStates output_states_;
  std::vector<int> written_;
  std::vector<std::string> input_names_, output_names_;
  std::span<HyParameterSlot> out_params_;
  std::vector<HyParameterSlot> slots_;           // inputs, then outputs, then locals and settings
  std::vector<const HyParameterSlot*> sources_;  // by input parameter; empty until one is linked
  HyHostContext* context_ = nullptr;             // the context that made it and calls it
  std::vector<HyLink> out_links_;                // from this instance's outputs
  std::vector<int> reported_;                    // error codes the context has logged
};
