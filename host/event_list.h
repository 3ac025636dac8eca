// Preallocated IEventList for a processor's event input and output.
#pragma once
#include <vector>
#include "host/host_owned.h"
#include "pluginterfaces/vst/ivstevents.h"

namespace vsthost {

// Holds at most `capacity` events; addEvent beyond that fails, so neither the host filling the
// input list nor the plug-in filling the output list allocates during a block.
class EventList final : public HostOwned<Steinberg::Vst::IEventList> {
public:
    explicit EventList(int capacity);

    void clear() { events_.clear(); }
    const std::vector<Steinberg::Vst::Event>& events() const { return events_; }
    // Marks an event that getEvent refuses, to stand for a host that fails to deliver it.
    void refuseIndex(Steinberg::int32 index) { refused_ = index; }

    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

private:
    std::vector<Steinberg::Vst::Event> events_;
    Steinberg::int32 refused_ = -1;
};

// Event builders for tests and tools.
Steinberg::Vst::Event noteOnEvent(Steinberg::int32 offset, int channel, int pitch, float velocity);
Steinberg::Vst::Event noteOffEvent(Steinberg::int32 offset, int channel, int pitch, float velocity);
Steinberg::Vst::Event polyPressureEvent(Steinberg::int32 offset, int channel, int pitch, float pressure);
Steinberg::Vst::Event legacyCcEvent(Steinberg::int32 offset, int channel, int control, int value, int value2);

}  // namespace vsthost
