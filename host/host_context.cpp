// Host context, run loop and component handler.
#include "host/host_context.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include "host/strings.h"

namespace vsthost {

using namespace Steinberg;

namespace {

double nowMs() {
    using namespace std::chrono;
    // A steady clock, so due times are unaffected by changes to the wall clock; fractional
    // milliseconds are kept.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RunLoop::~RunLoop() {
    // Drops the references taken when each handler was registered.
    for (auto& t : timers_) t.handler->release();
    for (auto& w : handlers_) w.handler->release();
}

bool RunLoop::hasTimer(Linux::ITimerHandler* handler) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.handler == handler; });
}

bool RunLoop::hasWatch(Linux::IEventHandler* handler) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [&](const Watch& w) { return w.handler == handler; });
}

// A timer may unregister itself (or others) while it runs: the list is a copy, and each
// handler still registered is kept alive for its call.
void RunLoop::fire(std::vector<Timer> due) {
    for (const Timer& t : due) {
        // A handler unregistered by an earlier timer in this batch is skipped; the extra reference
        // keeps it alive if it unregisters itself during onTimer.
        if (!hasTimer(t.handler)) continue;
        t.handler->addRef();
        t.handler->onTimer();
        t.handler->release();
    }
}

// Runs every registered timer once, due or not, without moving any due time.
void RunLoop::runTimers() { fire(timers_); }

void RunLoop::step(double limitMs) {
    const double now = nowMs();
    double wait = limitMs;
    // Waits no longer than the nearest due timer: limit 100 with a timer due in 12.3 ms polls for
    // 13 ms, and an overdue timer makes the poll return at once.
    for (const Timer& t : timers_) wait = std::min(wait, t.dueMs - now);
    std::vector<pollfd> fds;
    // The handler list is copied, so callbacks that register or unregister handlers cannot break
    // the pairing of fds with handlers.
    std::vector<Watch> watched = handlers_;
    for (const Watch& w : watched) fds.push_back({w.fd, POLLIN, 0});
    const int timeout = wait <= 0 ? 0 : int(std::ceil(wait));
    const int ready = poll(fds.data(), fds.size(), timeout);
    for (size_t i = 0; ready > 0 && i < fds.size(); ++i) {
        // Handlers unregistered by an earlier callback in this step are skipped.
        if (fds[i].revents == 0 || !hasWatch(watched[i].handler)) continue;
        watched[i].handler->addRef();
        watched[i].handler->onFDIsSet(watched[i].fd);
        watched[i].handler->release();
    }
    // The idle callback runs once per step, after any ready descriptors, whether or not one was
    // ready.
    if (idle_) idle_();
    const double after = nowMs();
    std::vector<Timer> due;
    for (Timer& t : timers_)
        if (t.dueMs <= after) {
            // The next due time counts from now, not from the missed one, so a late timer fires
            // once without catching up: interval 10, due at 100, seen at 125, next due at 135.
            t.dueMs = after + t.intervalMs;
            due.push_back(t);
        }
    fire(std::move(due));
}

void RunLoop::run(int ms) {
    runUntil([] { return false; }, ms);
}

// done is checked before every step, and first of all; true once it holds, false when the time is
// up, so a timeout of zero or less returns false unless done already holds.
bool RunLoop::runUntil(const std::function<bool()>& done, int timeoutMs) {
    const double end = nowMs() + timeoutMs;
    for (;;) {
        if (done()) return true;
        const double left = end - nowMs();
        if (left <= 0) return false;
        step(left);
    }
}

tresult PLUGIN_API RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
    // The same handler may be registered more than once; unregistering removes only the first
    // match and its reference.
    if (!handler || fd < 0) return kInvalidArgument;
    handler->addRef();
    handlers_.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(), [&](const Watch& w) { return w.handler == handler; });
    if (it == handlers_.end()) return kInvalidArgument;
    handlers_.erase(it);
    handler->release();
    return kResultOk;
}

tresult PLUGIN_API RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
    if (!handler) return kInvalidArgument;
    handler->addRef();
    // Intervals of zero or less become 1 ms; the first call is due one interval after registering.
    const double interval = double(milliseconds > 0 ? milliseconds : 1);
    timers_.push_back({handler, interval, nowMs() + interval});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.handler == handler; });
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
    // IRunLoop is served by the context's own run loop, the same one EditorWindow lends to views.
    if (obj && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid.toTUID()))
        return runLoop_.queryInterface(iid, obj);
    return HostApplication::queryInterface(iid, obj);
}

std::vector<ComponentHandler::Edit> ComponentHandler::edits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so the caller reads it without holding the mutex.
    return edits_;
}

int32 ComponentHandler::takeRestartFlags() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Flags collect by OR until taken: restarts with 0x1 and then 0x4 give 0x5, and the next take
    // gives 0.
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

// Every request to open an editor is refused; group edits are accepted but leave no record.
tresult PLUGIN_API ComponentHandler::requestOpenEditor(FIDString) { return kResultFalse; }
tresult PLUGIN_API ComponentHandler::startGroupEdit() { return kResultOk; }
tresult PLUGIN_API ComponentHandler::finishGroupEdit() { return kResultOk; }

}  // namespace vsthost
