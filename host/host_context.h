// The host side that a plug-in talks back to: application context, run loop, component handler.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include "host/host_owned.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace vsthost {

// The run loop a Linux plug-in registers its timers and file descriptors with. The host has
// no event loop of its own: whoever drives the host either calls runTimers() (the UI thread's
// idle), which fires every registered timer once, or run()/runUntil(), which wait on the
// registered descriptors and fire the timers at their intervals, as a real host's loop does.
class RunLoop final : public HostOwned<Steinberg::Linux::IRunLoop> {
public:
    ~RunLoop() override;
    void runTimers();
    // Runs the loop for about ms milliseconds.
    void run(int ms);
    // Runs the loop until done() answers true (checked after every step) or timeoutMs pass;
    // whether done() answered true.
    bool runUntil(const std::function<bool()>& done, int timeoutMs);
    // Called once per step of run()/runUntil() (the host's own window events).
    void setIdle(std::function<void()> idle) { idle_ = std::move(idle); }
    size_t timerCount() const { return timers_.size(); }
    size_t eventHandlerCount() const { return handlers_.size(); }

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

private:
    struct Timer {
        Steinberg::Linux::ITimerHandler* handler;  // holds one reference
        double intervalMs;
        double dueMs;
    };
    struct Watch {
        Steinberg::Linux::IEventHandler* handler;  // holds one reference
        int fd;
    };
    // One wait of at most limitMs on the descriptors and the next timer, then the calls due.
    void step(double limitMs);
    void fire(std::vector<Timer> due);
    bool hasTimer(Steinberg::Linux::ITimerHandler* handler) const;
    bool hasWatch(Steinberg::Linux::IEventHandler* handler) const;

    std::vector<Timer> timers_;
    std::vector<Watch> handlers_;
    std::function<void()> idle_;
};

// The context handed to IPluginBase::initialize and IPluginFactory3::setHostContext: the SDK's
// IHostApplication (which makes IMessage and IAttributeList objects) plus our run loop.
class HostContext final : public Steinberg::Vst::HostApplication {
public:
    explicit HostContext(std::string name = "vsthost");
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    RunLoop& runLoop() { return runLoop_; }

private:
    std::string name_;
    RunLoop runLoop_;
};

// Records what the controller asks of the host. The plug-in may call it from any thread.
class ComponentHandler final
    : public HostOwned<Steinberg::Vst::IComponentHandler, Steinberg::Vst::IComponentHandler2> {
public:
    enum class Kind { Begin, Perform, End };
    struct Edit {
        Kind kind;
        Steinberg::Vst::ParamID id;
        double normalized;
    };
    std::vector<Edit> edits() const;
    // The restart flags asked for since the last call, or-ed together.
    Steinberg::int32 takeRestartFlags();
    int restartRequests() const;
    bool dirty() const;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

private:
    mutable std::mutex mutex_;
    std::vector<Edit> edits_;
    Steinberg::int32 restartFlags_ = 0;
    int restartRequests_ = 0;
    bool dirty_ = false;
};

}  // namespace vsthost
