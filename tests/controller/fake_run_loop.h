#pragma once
// A host run loop for tests: it records timer registrations, fires them on demand, and can be
// offered by a host context or by an editor's plug-in frame.

#include <algorithm>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

namespace testing_support {

class FakeRunLoop : public Steinberg::Linux::IRunLoop {
 public:
  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*,
                                                     Steinberg::Linux::FileDescriptor) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler*) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval ms) override {
    handler->addRef();
    timers.push_back(handler);
    lastInterval = ms;
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override {
    auto found = std::find(timers.begin(), timers.end(), handler);
    if (found == timers.end()) return Steinberg::kInvalidArgument;
    timers.erase(found);
    handler->release();
    return Steinberg::kResultOk;
  }
  void fire() {
    const auto now = timers;
    for (auto* timer : now) timer->onTimer();
  }

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop_iid)) {
      addRef();
      *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
  Steinberg::uint32 PLUGIN_API release() override { return --references; }

  std::vector<Steinberg::Linux::ITimerHandler*> timers;
  Steinberg::Linux::TimerInterval lastInterval = 0;
  Steinberg::uint32 references = 1;
};

// Something that hands out a run loop when asked for one (a host context or a plug-in frame);
// with a null loop it answers no run loop at all.
class RunLoopOwner : public Steinberg::IPlugFrame {
 public:
  explicit RunLoopOwner(FakeRunLoop* loop) : loop_(loop) {}
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView*, Steinberg::ViewRect*) override {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (loop_ != nullptr) return loop_->queryInterface(iid, obj);
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 private:
  FakeRunLoop* loop_;
};

}  // namespace testing_support
