// RunLoopHandler: reference counting and interfaces.

#include "vst/run_loop_handler.h"

#include <new>

namespace jsfx::vst3 {

using namespace Steinberg;

// Construction starts the count at one, so the returned pointer is the caller's reference; a
// failed allocation comes back as null instead of letting bad_alloc escape through the host
// interface.
RunLoopHandler* RunLoopHandler::create(std::function<void()> call) {
  try {
    return new RunLoopHandler(std::move(call));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

tresult PLUGIN_API RunLoopHandler::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  // FUnknown is answered through the ITimerHandler base, so both queries give the same pointer.
  if (FUnknownPrivate::iidEqual(iid, FUnknown_iid) ||
      FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler_iid)) {
    *obj = static_cast<Linux::ITimerHandler*>(this);
  } else if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler_iid)) {
    *obj = static_cast<Linux::IEventHandler*>(this);
  } else {
    *obj = nullptr;
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API RunLoopHandler::release() {
  // The decremented value is taken once from the atomic, so only the call that reaches zero
  // deletes.
  const uint32 left = --references_;
  if (left == 0) delete this;
  return left;
}

}  // namespace jsfx::vst3
