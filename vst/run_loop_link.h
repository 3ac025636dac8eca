#pragma once
// RunLoopLink: the editor's registrations with the run loop of the host's plug-in frame: the
// frame timer and the watch on the window connection's file descriptor. Both are withdrawn by
// stop (and by destruction), which the editor does before its window goes.
//
// Threads: user-interface thread only.

#include <cstdint>
#include <functional>

#include "pluginterfaces/gui/iplugview.h"

namespace jsfx::vst3 {

class RunLoopHandler;

class RunLoopLink {
 public:
  // Keeps one reference to loop.
  explicit RunLoopLink(Steinberg::Linux::IRunLoop* loop);
  ~RunLoopLink();
  RunLoopLink(const RunLoopLink&) = delete;
  RunLoopLink& operator=(const RunLoopLink&) = delete;

  // Calls tick every intervalMs; false when the run loop refuses.
  bool startTimer(uint32_t intervalMs, std::function<void()> tick);
  // Calls readable whenever fd can be read; false when the run loop refuses.
  bool watch(int fd, std::function<void()> readable);
  // Withdraws the watch (the timer keeps running).
  void unwatch();
  // Withdraws both.
  void stop();

  // The run loop named in the plug-in frame (null when it offers none), with one reference.
  static Steinberg::Linux::IRunLoop* fromFrame(Steinberg::IPlugFrame* frame);

 private:
  Steinberg::Linux::IRunLoop* loop_;
  RunLoopHandler* timer_ = nullptr;
  RunLoopHandler* watch_ = nullptr;
};

}  // namespace jsfx::vst3
