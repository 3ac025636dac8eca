// Host context, run loop and component handler.
#include "host/host_context.h"

#include <algorithm>
#include "host/strings.h"

namespace Steinberg {
namespace Linux {
DEF_CLASS_IID(IRunLoop)
DEF_CLASS_IID(ITimerHandler)
DEF_CLASS_IID(IEventHandler)
}  // namespace Linux
}  // namespace Steinberg

namespace vsthost {

using namespace Steinberg;

RunLoop::~RunLoop() {
    for (auto* t : timers_) t->release();
    for (auto* h : handlers_) h->release();
}

void RunLoop::runTimers() {
    // A timer may unregister itself (or others) while it runs: iterate over a copy and keep
    // each handler alive for its call.
    std::vector<Linux::ITimerHandler*> due = timers_;
    for (auto* t : due) {
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        t->addRef();
        t->onTimer();
        t->release();
    }
}

tresult PLUGIN_API RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor) {
    if (!handler) return kInvalidArgument;
    handler->addRef();
    handlers_.push_back(handler);
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it == handlers_.end()) return kInvalidArgument;
    handlers_.erase(it);
    handler->release();
    return kResultOk;
}

tresult PLUGIN_API RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) {
    if (!handler) return kInvalidArgument;
    handler->addRef();
    timers_.push_back(handler);
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    auto it = std::find(timers_.begin(), timers_.end(), handler);
    if (it == timers_.end()) return kInvalidArgument;
    timers_.erase(it);
    handler->release();
    return kResultOk;
}

HostContext::HostContext(std::string name) : name_(std::move(name)) {}

tresult PLUGIN_API HostContext::getName(Vst::String128 name) {
    utf8ToUtf16(name_, name, 128);
    return kResultOk;
}

tresult PLUGIN_API HostContext::queryInterface(const TUID iid, void** obj) {
    if (obj && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid.toTUID()))
        return runLoop_.queryInterface(iid, obj);
    return HostApplication::queryInterface(iid, obj);
}

std::vector<ComponentHandler::Edit> ComponentHandler::edits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return edits_;
}

int32 ComponentHandler::takeRestartFlags() {
    std::lock_guard<std::mutex> lock(mutex_);
    int32 flags = restartFlags_;
    restartFlags_ = 0;
    return flags;
}

int ComponentHandler::restartRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return restartRequests_;
}

bool ComponentHandler::dirty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dirty_;
}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID id) {
    std::lock_guard<std::mutex> lock(mutex_);
    edits_.push_back({Kind::Begin, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value) {
    std::lock_guard<std::mutex> lock(mutex_);
    edits_.push_back({Kind::Perform, id, value});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID id) {
    std::lock_guard<std::mutex> lock(mutex_);
    edits_.push_back({Kind::End, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    restartFlags_ |= flags;
    ++restartRequests_;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::setDirty(TBool state) {
    std::lock_guard<std::mutex> lock(mutex_);
    dirty_ = state != 0;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::requestOpenEditor(FIDString) { return kResultFalse; }
tresult PLUGIN_API ComponentHandler::startGroupEdit() { return kResultOk; }
tresult PLUGIN_API ComponentHandler::finishGroupEdit() { return kResultOk; }

}  // namespace vsthost
