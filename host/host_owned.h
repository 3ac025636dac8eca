// FUnknown plumbing for objects that the host owns and only lends to a plug-in during a call.
#pragma once
#include "pluginterfaces/base/funknown.h"

namespace vsthost {

// The plug-in may query, addRef and release a lent object, but its C++ owner alone frees it:
// reference counts are answered with 1 and never reach zero. The first interface answers
// FUnknown's IID.
template <class First, class... Rest>
class HostOwned : public First, public Rest... {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        if (!obj) return Steinberg::kInvalidArgument;
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)) {
            *obj = static_cast<First*>(this);
            return Steinberg::kResultOk;
        }
        if (match<First, Rest...>(iid, obj)) return Steinberg::kResultOk;
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

protected:
    HostOwned() = default;
    virtual ~HostOwned() = default;
    HostOwned(const HostOwned&) = delete;
    HostOwned& operator=(const HostOwned&) = delete;

private:
    template <class I, class... More>
    bool match(const Steinberg::TUID iid, void** obj) {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, I::iid.toTUID())) {
            *obj = static_cast<I*>(this);
            return true;
        }
        if constexpr (sizeof...(More) > 0) return match<More...>(iid, obj);
        return false;
    }
};

}  // namespace vsthost
