// RunLoopTimer: registration with the host's or the editor frame's run loop.

#include "vst/run_loop_timer.h"

#include <utility>

#include "vst/run_loop_handler.h"

namespace jsfx::vst3 {

using namespace Steinberg;
using Steinberg::Linux::IRunLoop;
using Steinberg::Linux::ITimerHandler;

RunLoopTimer::RunLoopTimer(std::function<void()> tick, uint32_t intervalMs)
    : tick_(std::move(tick)), intervalMs_(intervalMs) {}

RunLoopTimer::~RunLoopTimer() { stop(); }

// Does nothing while the host's loop already drives the tick, but it replaces a frame's loop. If
// the context offers no run loop, unregister has still dropped any frame registration, which
// leaves the tick undriven.
void RunLoopTimer::useHostContext(FUnknown* context) {
  if (driven() && !fromFrame_) return;
  if (context == nullptr) return;
  unregister();  // the host's loop outlives any frame's, so it takes over
  registerWith(context, false);
}

// A frame never displaces the host's loop; an earlier frame's registration is swapped for this
// one.
void RunLoopTimer::attachFrame(IPlugFrame* frame) {
  if (frame == nullptr || (driven() && !fromFrame_)) return;
  unregister();
  registerWith(frame, true);
}

void RunLoopTimer::detachFrame() {
  if (drivenByFrame()) unregister();
}

void RunLoopTimer::stop() { unregister(); }

// On success the reference from queryInterface and the handler's creation reference both stay held
// until unregister; on failure both are released. The handler calls back through this, so it must
// be detached before the timer is destroyed, which the destructor does through stop.
bool RunLoopTimer::registerWith(FUnknown* source, bool fromFrame) {
  void* object = nullptr;
  if (source->queryInterface(Linux::IRunLoop_iid, &object) != kResultOk || object == nullptr)
    return false;
  auto* loop = static_cast<IRunLoop*>(object);
  RunLoopHandler* handler = RunLoopHandler::create([this] { runTick(); });
  if (handler == nullptr || loop->registerTimer(handler, intervalMs_) != kResultOk) {
    if (handler != nullptr) handler->release();
    loop->release();
    return false;
  }
  loop_ = loop;
  handler_ = handler;
  fromFrame_ = fromFrame;
  return true;
}

void RunLoopTimer::unregister() {
  if (loop_ == nullptr) return;
  loop_->unregisterTimer(handler_);
  // Detach before release: the loop may keep references and call later, and a detached handler
  // never runs runTick on this object.
  handler_->detach();
  handler_->release();
  loop_->release();
  handler_ = nullptr;
  loop_ = nullptr;
  fromFrame_ = false;
}

void RunLoopTimer::tickIfUndriven() {
  if (!driven()) runTick();
}

void RunLoopTimer::runTick() {
  // ticking_ stops a tick from re-entering itself, for example through tickIfUndriven. Reset
  // clears it on every exit, an exception from tick_ included.
  if (ticking_ || !tick_) return;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{ticking_};
  ticking_ = true;
  tick_();
}

}  // namespace jsfx::vst3
