#include "HyHostContext.h"
#include "HyDeclarations.h"
#include "HyLink.h"
#include "HyPrototypeHost.h"
#include "HyBehaviorHost.h"
#include "HyFrameObserver.h"
#include "HyModuleCall.h"
#include "HyModuleText.h"

#include <algorithm>
#include <span>
#include <cstdio>

HyFrameObserver::~HyFrameObserver() = default;

namespace {
const char* ErrorName(int code) {
  switch (code) {
    case HYERR_NOBEHAVIOR: return "no block instance";
    case HYERR_NOTARGET: return "no target";
    case HYERR_NOINPUTOBJECT: return "no input object";
    case HYERR_EXCEPTION: return "threw an exception";
    default: return "error";
  }
}

std::string Hex(int code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(code));
  return buffer;
}

// Runs a block function or callback: HYERR_EXCEPTION when it throws, what it
// said handed to caught.
template <class Run, class Caught>
int GuardedBlockCall(Run&& run, Caught&& caught) {
  int result = HYERR_EXCEPTION;
  RanWithoutException([&] { result = run(); }, caught);
  return result;
}

// Drops the entries of a list of links or delayed activations that end on
// input `input` of `to`, and moves those on its later inputs down by one.
template <class Ends>
void DeleteEndsOn(Ends& ends, const HyBehavior& to, int input) {
  std::erase_if(ends, [&](const auto& end) { return end.to == &to && end.input == input; });
  for (auto& end : ends)
    if (end.to == &to && end.input > input) --end.input;
}

}  // namespace

HyHostContext::HyHostContext() : HyContext(parameters_, input_, scene_), scene_(&log_), render_(&recording_) {}

HyBaseManager* HyContext::OtherManager([[maybe_unused]] HyGUID guid) {
#ifdef HY2_TEST_SERVICE
  HyHostContext& host = static_cast<HyHostContext&>(*this);  // the host makes no other
  if (guid == HY_TEST_SERVICE_GUID) return &host.test_service_;
#endif
  return nullptr;
}

HyHostContext::~HyHostContext() {
  behaviors_.clear();
  prototypes_.clear();
  HyFreeDeclarations(&declarations_);
}

int HyDeclareBlockFacts(HyContext* context, const HyBlockFacts* facts, int count) {
  if (!context || count < 0 || (!facts && count > 0)) return HY_ERR_INDEX;
  HyHostContext& host = static_cast<HyHostContext&>(*context);  // the host makes no other
  for (const HyBlockFacts& f : std::span(facts, static_cast<std::size_t>(count)))
    host.SetBlockFacts(f.block, {f.flags, f.loopOutput ? f.loopOutput : "", f.childrenOf ? f.childrenOf : "",
                                 f.childrenOf ? std::max(f.childLimit, 0) : 0});
  return HY_OK;
}

void HyHostContext::SetBlockFacts(HyGUID block, BlockFacts facts) {
  block_facts_[{block.d1, block.d2}] = std::move(facts);
}

const HyHostContext::BlockFacts& HyHostContext::FactsOf(const HyBehavior& behavior) const {
  static const BlockFacts kNone;
  for (const auto& [declaration, prototype] : prototypes_) {
    if (prototype.get() != &HyBehaviorHost::Prototype(behavior)) continue;
    const HyGUID guid = HyDeclarationHost::GetGuid(*declaration);
    const auto it = block_facts_.find({guid.d1, guid.d2});
    return it == block_facts_.end() ? kNone : it->second;
  }
  return kNone;
}

const HyObjectDeclaration* HyHostContext::FindDeclaration(std::string_view name) const {
  for (const HyObjectDeclaration* d : declarations_)
    if (HyDeclarationHost::GetName(*d) == name) return d;
  return nullptr;
}

const HyBehaviorPrototype* HyHostContext::GetPrototype(const HyObjectDeclaration& declaration, std::string* error) {
  if (auto it = prototypes_.find(&declaration); it != prototypes_.end()) return it->second.get();
  HyBehaviorPrototype* prototype = nullptr;
  const HyCreationFunction create = HyDeclarationHost::GetCreationFunction(declaration);
  int result = HY_CREATE_NOPROTOTYPE;
  std::string thrown;  // an exception refuses the prototype
  if (create)
    RanWithoutException(
        [&] { result = create(&prototype); },
        [&](const char* what) { thrown = std::string(": its creation function threw an exception: ") + what; });
  // Texts that are not UTF-8 would break every output that names them.
  if (result == HY_CREATE_OK && prototype && thrown.empty())
    if (std::string why = HyPrototypeProblem(*prototype); !why.empty()) thrown = ": " + why;
  if (result != HY_CREATE_OK || !prototype || !thrown.empty()) {
    delete prototype;
    if (error)
      *error = "block \"" + HyDeclarationHost::GetName(declaration) + "\" could not create its prototype" +
               (thrown.empty() ? " (code " + std::to_string(result) + ")" : thrown);
    return nullptr;
  }
  return (prototypes_[&declaration] = std::unique_ptr<HyBehaviorPrototype>(prototype)).get();
}

HyBehavior* HyHostContext::CreateBehavior(const HyObjectDeclaration& declaration, HyBeObject* owner, int version,
                                          std::string* error) {
  if (owner && !HyIsChildClassOf(owner, HyDeclarationHost::GetCompatibleClassId(declaration))) {
    if (error)
      *error = "\"" + owner->GetName() + "\" (class " + std::to_string(owner->GetClassId()) + ") cannot own block \"" +
               HyDeclarationHost::GetName(declaration) + "\", which needs class " +
               std::to_string(HyDeclarationHost::GetCompatibleClassId(declaration));
    return nullptr;
  }
  const HyBehaviorPrototype* prototype = GetPrototype(declaration, error);
  if (!prototype) return nullptr;
  std::string why;
  auto behavior = HyBehaviorHost::Create(*prototype, parameters_, owner, version, &why);
  if (!why.empty()) {
    if (error) *error = "block \"" + HyDeclarationHost::GetName(declaration) + "\": " + why;
    return nullptr;
  }
  behavior->context_ = this;
  behaviors_.push_back(std::move(behavior));
  // Room for every instance to run twice in a frame without the frame loop
  // allocating; grown by doubling, so building N instances copies O(N) pointers.
  if (queue_.capacity() < behaviors_.size() * 2) queue_.reserve(behaviors_.size() * 4);
  return behaviors_.back().get();
}

bool HyHostContext::Link(HyBehavior* from, int output, HyBehavior* to, int input, int delay, std::string* error) {
  const auto refuse = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!from || !to || !Owns(*from) || !Owns(*to)) return refuse("a link end is not a block of this host");
  if (output < 0 || output >= from->GetOutputCount()) return refuse("no output " + std::to_string(output));
  if (input < 0 || input >= to->GetInputCount()) return refuse("no input " + std::to_string(input));
  if (delay < 0 || delay > 1000) return refuse("a delay must be 0 to 1000 frames");
  from->out_links_.push_back({from, output, to, input, delay});
  return true;
}

int HyHostContext::SendMessage(HyBehavior& behavior, int message) {
  const HyBehaviorPrototype& prototype = HyBehaviorHost::Prototype(behavior);
  if (!HyPrototypeHost::GetCallback(prototype) ||
      !(HyPrototypeHost::GetCallbackMask(prototype) & HyMessageMask(message)))
    return 0;
  HyBehaviorContext context;
  context.Behavior = &behavior;
  context.Context = this;
  context.CurrentRenderContext = &render_;
  context.CallbackMessage = message;
  context.CallbackArgument = HyPrototypeHost::GetCallbackArgument(prototype);
  return GuardedBlockCall([&] { return HyPrototypeHost::GetCallback(prototype)(context); },
                          [&](const char* what) { Report(behavior, HYERR_EXCEPTION, what); });
}

void HyHostContext::SendMessageToAll(int message) {
  for (auto& behavior : behaviors_) SendMessage(*behavior, message);
}

int HyHostContext::CallBlock(HyBehavior& behavior, float deltaMs) {
  const HyBehaviorFunction function = HyPrototypeHost::GetFunction(HyBehaviorHost::Prototype(behavior));
  if (!function) return HYBR_OK;
  HyBehaviorContext context;
  context.Behavior = &behavior;
  context.DeltaTime = deltaMs;
  context.Context = this;
  context.CurrentRenderContext = &render_;
  return GuardedBlockCall([&] { return function(context); },
                          [&](const char* what) { Report(behavior, HYERR_EXCEPTION, what); });
}

void HyContext::ForEachBehavior(std::string_view prototypeName, void (*visit)(HyBehavior&, void*),
                                void* argument) const {
  if (!visit) return;
  for (const auto& behavior : static_cast<const HyHostContext&>(*this).Behaviors())  // the host makes no other
    if (HyPrototypeHost::GetName(HyBehaviorHost::Prototype(*behavior)) == prototypeName) visit(*behavior, argument);
}

int HyHostContext::LastResult(const HyBehavior& behavior) const { return Owns(behavior) ? behavior.last_result_ : 0; }

void HyHostContext::Schedule(HyBehavior& behavior) {
  if (behavior.queued_) return;
  behavior.queued_ = true;
  queue_.push_back(&behavior);
}

void HyHostContext::Report(HyBehavior& b, int result, const char* thrown) {
  if (std::find(b.reported_.begin(), b.reported_.end(), result) != b.reported_.end()) return;
  b.reported_.push_back(result);
  const std::string owner = b.GetTarget() ? b.GetTarget()->GetName() : std::string("the scene");
  std::string why = ErrorName(result);
  if (thrown) why.append(": ").append(thrown);
  log_.Error("block \"" + HyPrototypeHost::GetName(HyBehaviorHost::Prototype(b)) + "\" on " + owner + ": " +
             Hex(result) + " (" + why + ") in frame " + std::to_string(frame_));
}

void HyHostContext::PassOutputs(HyBehavior& behavior) {
  // Most calls fire nothing and write nothing: then nothing of the instance is touched.
  if (!HyBehaviorHost::AnyOutputFired(behavior) && !HyBehaviorHost::AnyOutParameterWritten(behavior)) return;
  const int outputs = HyBehaviorHost::AnyOutputFired(behavior) ? behavior.GetOutputCount() : 0;
  for (int output = 0; output < outputs; ++output) {
    if (!HyBehaviorHost::IsOutputActive(behavior, output)) continue;
    if (observer_) observer_->OnOutputFired(frame_, behavior, output);
    for (const HyLink& link : behavior.out_links_) {
      if (link.output != output) continue;
      if (link.delay == 0) {
        TakeStartState(*link.to);  // before the input goes on: the sweep may not have reached it
        link.to->ActivateInput(link.input, true);
        Schedule(*link.to);
      } else {
        pending_.push_back({frame_ + link.delay, link.to, link.input});
      }
    }
  }
  HyBehaviorHost::ClearOutputs(behavior);
  if (observer_)
    for (int parameter : HyBehaviorHost::WrittenOutParameters(behavior))
      observer_->OnOutputParameter(frame_, behavior, parameter);
  HyBehaviorHost::ClearWrittenOutParameters(behavior);
}

void HyHostContext::DeleteInputLinks(const HyBehavior& to, int input) {
  for (auto& behavior : behaviors_) DeleteEndsOn(behavior->out_links_, to, input);
  DeleteEndsOn(pending_, to, input);
}

void HyHostContext::TakeStartState(HyBehavior& behavior) {
  if (behavior.start_frame_ == frame_) return;
  behavior.start_frame_ = frame_;
  behavior.calls_ = 0;
  behavior.start_active_ = behavior.again_ || HyBehaviorHost::AnyInputActive(behavior);
  behavior.queued_ = behavior.start_active_;  // waits for the sweep: a link adds it to no queue
}

void HyHostContext::Call(HyBehavior& behavior, HyBehaviorContext& context) {
  if (++behavior.calls_ > kMaxCallsPerFrame) {
    // A cycle of zero-delay links: stop calling it this frame.
    if (!behavior.loop_reported_) {
      behavior.loop_reported_ = true;
      log_.Error("block \"" + HyPrototypeHost::GetName(HyBehaviorHost::Prototype(behavior)) +
                 "\": zero-delay link loop cut after " + std::to_string(kMaxCallsPerFrame) + " calls in frame " +
                 std::to_string(frame_));
    }
    return;
  }
  const HyBehaviorFunction function = HyPrototypeHost::GetFunction(HyBehaviorHost::Prototype(behavior));
  context.Behavior = &behavior;
  if (observer_) observer_->OnBlockStart(frame_, behavior);
  const auto caught = [&](const char* what) { Report(behavior, HYERR_EXCEPTION, what); };
  const int result = function ? GuardedBlockCall([&] { return function(context); }, caught) : HYBR_OK;
  behavior.last_result_ = result;
  behavior.again_ = result == HYBR_ACTIVATENEXTFRAME;
  if (observer_) observer_->OnBlockCall(frame_, behavior, result);
  if (result != HYBR_OK && result != HYBR_ACTIVATENEXTFRAME) {
    Report(behavior, result);             // an exception's is logged already
    behavior.calls_ = kMaxCallsPerFrame;  // its activity ends for this frame
  }
  PassOutputs(behavior);
}

void HyHostContext::RunFrame(float deltaMs) {
  // Links whose delay ends in this frame switch their inputs on first.
  for (const Pending& p : pending_)
    if (p.dueFrame <= frame_) p.to->ActivateInput(p.input, true);
  std::erase_if(pending_, [this](const Pending& p) { return p.dueFrame <= frame_; });

  HyBehaviorContext context;
  context.DeltaTime = deltaMs;
  context.Context = this;
  context.CurrentRenderContext = &render_;
  // One sweep in order of creation calls the instances active at the frame's
  // start (an input on, or result 1 last frame); those a zero-delay link starts
  // during the frame run after it, in the order the links fired. The sweep
  // takes each instance's start state and calls it in one visit, so a frame
  // walks the instances' memory once.
  queue_.clear();
  const std::size_t count = behaviors_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Memory, not arithmetic, sets the pace once the instances outgrow the
    // caches: ask for an instance's cache lines some calls before it runs. Its
    // own two go first, since finding its slots and target reads them.
    if (i + kPrefetchAhead < count) HyBehaviorHost::PrefetchInstance(*behaviors_[i + kPrefetchAhead]);
    if (i + kPrefetchAhead / 2 < count) HyBehaviorHost::PrefetchWorkingSet(*behaviors_[i + kPrefetchAhead / 2]);
    HyBehavior& behavior = *behaviors_[i];
    TakeStartState(behavior);
    if (!behavior.start_active_) continue;
    behavior.start_active_ = false;
    behavior.queued_ = false;
    Call(behavior, context);
  }
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    HyBehavior& behavior = *queue_[head];
    behavior.queued_ = false;
    Call(behavior, context);
  }

  scene_.AimTargetCameras();
  if (observer_) observer_->OnFrameEnd(frame_);
  render_.Render(scene_);
  input_.EndFrame();
  ++frame_;
}
