#pragma once
// RunLoopHandler: what a host's Linux run loop calls back (a timer or a readable file
// descriptor), forwarding to a function. The run loop may hold references after its owner is
// gone, so the handler is reference counted and goes inert once detached.
//
// Threads: user-interface thread only.

#include <atomic>
#include <functional>

#include "pluginterfaces/gui/iplugview.h"

namespace jsfx::vst3 {

class RunLoopHandler final : public Steinberg::Linux::ITimerHandler,
                             public Steinberg::Linux::IEventHandler {
 public:
  // A handler holding one reference for the caller; null when memory runs out.
  static RunLoopHandler* create(std::function<void()> call);
  // From now on the handler calls nothing (safe from inside its own call: the function stays
  // until the handler goes).
  void detach() { attached_ = false; }

  void PLUGIN_API onTimer() override { forward(); }
  void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override { forward(); }

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++references_; }
  Steinberg::uint32 PLUGIN_API release() override;

 private:
  explicit RunLoopHandler(std::function<void()> call) : call_(std::move(call)) {}
  ~RunLoopHandler() = default;
  void forward() {
    if (attached_ && call_) call_();
  }

  std::function<void()> call_;
  bool attached_ = true;
  std::atomic<Steinberg::uint32> references_{1};
};

}  // namespace jsfx::vst3
