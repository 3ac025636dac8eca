#pragma once
// RunLoopTimer: the controller's periodic timer on Linux, where the host lends its event loop
// through Steinberg::Linux::IRunLoop. The host context's run loop is used when it offers one
// (it lives as long as the controller); otherwise the run loop of the editor's IPlugFrame while
// an editor is attached; otherwise nothing calls the tick, and the controller runs it itself
// from the user-interface calls the host makes anyway (tickIfUndriven).
//
// Threads: user-interface thread only.

#include <cstdint>
#include <functional>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/gui/iplugview.h"

namespace jsfx::vst3 {

class RunLoopHandler;

class RunLoopTimer {
 public:
  RunLoopTimer(std::function<void()> tick, uint32_t intervalMs);
  ~RunLoopTimer();
  RunLoopTimer(const RunLoopTimer&) = delete;
  RunLoopTimer& operator=(const RunLoopTimer&) = delete;

  // Registers with the host context's run loop when it answers one.
  void useHostContext(Steinberg::FUnknown* context);
  // An editor was attached to frame: its run loop drives the tick unless the host's does.
  void attachFrame(Steinberg::IPlugFrame* frame);
  // The editor goes away: leaves the frame's run loop (the host context's stays).
  void detachFrame();
  // Leaves whichever run loop drives the tick; useHostContext may start it again.
  void stop();

  // Whether a run loop calls the tick.
  bool driven() const { return loop_ != nullptr; }
  bool drivenByFrame() const { return loop_ != nullptr && fromFrame_; }
  // Runs the tick now when no run loop does (never inside a tick that is already running).
  void tickIfUndriven();

 private:
  bool registerWith(Steinberg::FUnknown* source, bool fromFrame);
  void unregister();
  void runTick();

  std::function<void()> tick_;
  uint32_t intervalMs_;
  RunLoopHandler* handler_ = nullptr;           // one reference held while registered
  Steinberg::Linux::IRunLoop* loop_ = nullptr;  // one reference held while registered
  bool fromFrame_ = false;
  bool ticking_ = false;
};

}  // namespace jsfx::vst3
