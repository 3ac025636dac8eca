// RunLoopLink: timer and descriptor registrations with the frame's run loop.

#include "vst/run_loop_link.h"

#include <utility>

#include "vst/run_loop_handler.h"

namespace jsfx::vst3 {

using namespace Steinberg;

// The reference taken here is dropped only in the destructor, after stop has withdrawn every
// registration.
RunLoopLink::RunLoopLink(Linux::IRunLoop* loop) : loop_(loop) {
  if (loop_ != nullptr) loop_->addRef();
}

// stop runs first so that no handler is still registered when the loop reference goes.
RunLoopLink::~RunLoopLink() {
  stop();
  if (loop_ != nullptr) loop_->release();
}

// On success queryInterface has already added the reference that the caller then owns.
Linux::IRunLoop* RunLoopLink::fromFrame(IPlugFrame* frame) {
  void* object = nullptr;
  if (frame == nullptr || frame->queryInterface(Linux::IRunLoop_iid, &object) != kResultOk)
    return nullptr;
  return static_cast<Linux::IRunLoop*>(object);
}

// Only one timer at a time: a second call while one is registered returns false and keeps the
// first. If the loop refuses, releasing the creation reference deletes the handler.
bool RunLoopLink::startTimer(uint32_t intervalMs, std::function<void()> tick) {
  if (loop_ == nullptr || timer_ != nullptr) return false;
  RunLoopHandler* handler = RunLoopHandler::create(std::move(tick));
  if (handler == nullptr) return false;
  if (loop_->registerTimer(handler, intervalMs) != kResultOk) {
    handler->release();
    return false;
  }
  timer_ = handler;
  return true;
}

bool RunLoopLink::watch(int fd, std::function<void()> readable) {
  if (loop_ == nullptr || watch_ != nullptr || fd < 0) return false;
  RunLoopHandler* handler = RunLoopHandler::create(std::move(readable));
  if (handler == nullptr) return false;
  if (loop_->registerEventHandler(handler, fd) != kResultOk) {
    handler->release();
    return false;
  }
  watch_ = handler;
  return true;
}

void RunLoopLink::unwatch() {
  // watch_ is set only after a successful registration with a non-null loop_, so loop_ needs no
  // check here.
  if (watch_ == nullptr) return;
  loop_->unregisterEventHandler(watch_);
  // Detach comes before release because the loop may still hold its own references and call the
  // handler later; detached, it no longer reaches the function.
  watch_->detach();
  watch_->release();
  watch_ = nullptr;
}

void RunLoopLink::stop() {
  // The watch goes first; a non-null timer_ likewise implies a non-null loop_.
  unwatch();
  if (timer_ == nullptr) return;
  loop_->unregisterTimer(timer_);
  timer_->detach();
  timer_->release();
  timer_ = nullptr;
}

}  // namespace jsfx::vst3
