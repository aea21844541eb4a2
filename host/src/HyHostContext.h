// The engine context as the host, the player and the tests use it: what a
// block sees of it (HyContext) and everything the host keeps in it: the
// managers, the scene, the render context, the declarations of loaded
// modules, the block instances and the frame loop. Not installed: a new
// member here changes no layout a module compiles against.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HyDeclarations.h"
#include "HyHostInput.h"
#include "HyHostRender.h"
#include "HyHostScene.h"
#include "HyLog.h"
#include "hy2/HyApi.h"
#include "hy2/HyBehavior.h"
#include "hy2/HyBlockFacts.h"
#include "hy2/HyContext.h"
#include "hy2/HyDeclaration.h"
#include "hy2/HyParameter.h"
#ifdef HY2_TEST_SERVICE
#include "HyTestService.h"  // the SDK test's host build only
#endif

class HyFrameObserver;  // the host's trace interface (HyFrameObserver.h)

class HY_API HyHostContext : public HyContext {
 public:
  // A zero-delay cycle may call an instance at most this often in one frame.
  static constexpr int kMaxCallsPerFrame = 64;
  // How many instances ahead the frame loop asks for an instance's memory: far
  // enough for a cache line to arrive from memory during the calls in between.
  static constexpr std::size_t kPrefetchAhead = 8;

  HyHostContext();
  ~HyHostContext();

  HyHostInput& Input() { return input_; }
  HyHostScene& Scene() { return scene_; }
  HyHostRenderContext& RenderContext() { return render_; }
  HyLog& Log() { return log_; }
  HyRecordingDevice& RecordingDevice() { return recording_; }

  // Declarations handed over by plug-ins; the context owns them.
  HyDeclarationArray& Declarations() { return declarations_; }
  const HyObjectDeclaration* FindDeclaration(std::string_view name) const;
  // The prototype of a declaration, created on first use; null (with error
  // set) when the creation function fails.
  const HyBehaviorPrototype* GetPrototype(const HyObjectDeclaration& declaration, std::string* error);

  // What a module declared of a block beyond its declaration (HyDeclareBlockFacts).
  struct BlockFacts {
    std::uint32_t flags = 0;  // HYFACT_ bits
    std::string loopOutput;   // empty: none
    std::string childrenOf;   // empty: none
    int childLimit = 0;
  };
  void SetBlockFacts(HyGUID block, BlockFacts facts);
  // The facts of the instance's block; none declared: no flags, no loop output.
  const BlockFacts& FactsOf(const HyBehavior& behavior) const;
  bool HasFact(const HyBehavior& behavior, std::uint32_t fact) const { return (FactsOf(behavior).flags & fact) != 0; }

  // Creates a block instance owned by the context. Refuses (null, error set)
  // an owner that is not of the declaration's compatible class; a null owner
  // is the scene itself, and the instance then has no target.
  HyBehavior* CreateBehavior(const HyObjectDeclaration& declaration, HyBeObject* owner, int version,
                             std::string* error);
  const std::vector<std::unique_ptr<HyBehavior>>& Behaviors() const { return behaviors_; }

  // Returns false (error set) when an end or the delay is out of range.
  bool Link(HyBehavior* from, int output, HyBehavior* to, int input, int delay, std::string* error);

  // Calls the instance's callback with the message when its mask selects it;
  // returns the callback's result, or 0 when none is called.
  int SendMessage(HyBehavior& behavior, int message);
  void SendMessageToAll(int message);

  // One frame: every active instance's block function (an input on, or result
  // 1 last frame), fired outputs passed along links, target cameras aimed,
  // then the render context draws and runs its post-render callbacks.
  void RunFrame(float deltaMs);
  int FrameNumber() const { return frame_; }
  void SetObserver(HyFrameObserver* observer) { observer_ = observer; }
  // The last result of the instance's block function (0 before any call).
  int LastResult(const HyBehavior& behavior) const;

  // Calls a block function once, outside the frame loop, with this context.
  int CallBlock(HyBehavior& behavior, float deltaMs);

 private:
  friend class HyContext;   // finds the managers beyond the input manager
  friend class HyBehavior;  // renumbers the links on a deleted input
  struct Pending {
    int dueFrame;
    HyBehavior* to;
    int input;
  };

  bool Owns(const HyBehavior& behavior) const { return behavior.context_ == this; }
  // The instance's state at the frame's start, taken once a frame.
  void TakeStartState(HyBehavior& behavior);
  void Call(HyBehavior& behavior, HyBehaviorContext& context);
  // Queues an instance a zero-delay link started, unless it already waits.
  void Schedule(HyBehavior& behavior);
  void PassOutputs(HyBehavior& behavior);
  // Logs a result other than 0 and 1, once per instance and code; thrown is
  // what an exception said (HYERR_EXCEPTION).
  void Report(HyBehavior& behavior, int result, const char* thrown = nullptr);
  // After input `input` of `to` was deleted: drops the links and delayed
  // activations on it, and moves those on later inputs down by one.
  void DeleteInputLinks(const HyBehavior& to, int input);

  HyLog log_;
  HyParameterManager parameters_;
  HyHostInput input_;
  HyHostScene scene_;
  HyRecordingDevice recording_;
  HyHostRenderContext render_;
  HyDeclarationArray declarations_;
  std::map<const HyObjectDeclaration*, std::unique_ptr<HyBehaviorPrototype>> prototypes_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, BlockFacts> block_facts_;  // by block identifier
  std::vector<std::unique_ptr<HyBehavior>> behaviors_;
  std::vector<Pending> pending_;
  std::vector<HyBehavior*> queue_;
  int frame_ = 0;
  HyFrameObserver* observer_ = nullptr;
#ifdef HY2_TEST_SERVICE
  HyTestService test_service_;  // the SDK test's host build only (HyTestService.h)
#endif
};
