// Preallocated event list and event builders.
#include "host/event_list.h"

namespace vsthost {

using namespace Steinberg;
using Steinberg::Vst::Event;

// The capacity is fixed here and never grown; zero or a negative capacity still leaves room for
// one event.
EventList::EventList(int capacity) { events_.reserve(capacity > 0 ? capacity : 1); }

int32 PLUGIN_API EventList::getEventCount() { return static_cast<int32>(events_.size()); }

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e) {
    // A refused index fails while the count still includes it, so the plug-in sees a gap in the
    // list.
    if (index < 0 || index >= getEventCount() || index == refused_) return kResultFalse;
    e = events_[index];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e) {
    // A full list fails with kOutOfMemory instead of reallocating: with capacity 2 a third add
    // fails and the list stays as it was.
    if (events_.size() == events_.capacity()) return kOutOfMemory;
    events_.push_back(e);
    return kResultOk;
}

// Value-initialised, so every field not set below, such as busIndex, flags and ppqPosition, is
// zero.
static Event blankEvent(int32 offset, uint16 type) {
    Event e{};
    e.sampleOffset = offset;
    e.type = type;
    return e;
}

Event noteOnEvent(int32 offset, int channel, int pitch, float velocity) {
    Event e = blankEvent(offset, Event::kNoteOnEvent);
    e.noteOn.channel = static_cast<int16>(channel);
    e.noteOn.pitch = static_cast<int16>(pitch);
    e.noteOn.velocity = velocity;
    // A noteId of -1 gives the note no id of its own.
    e.noteOn.noteId = -1;
    return e;
}

Event noteOffEvent(int32 offset, int channel, int pitch, float velocity) {
    Event e = blankEvent(offset, Event::kNoteOffEvent);
    e.noteOff.channel = static_cast<int16>(channel);
    e.noteOff.pitch = static_cast<int16>(pitch);
    e.noteOff.velocity = velocity;
    e.noteOff.noteId = -1;
    return e;
}

Event polyPressureEvent(int32 offset, int channel, int pitch, float pressure) {
    Event e = blankEvent(offset, Event::kPolyPressureEvent);
    e.polyPressure.channel = static_cast<int16>(channel);
    e.polyPressure.pitch = static_cast<int16>(pitch);
    e.polyPressure.pressure = pressure;
    e.polyPressure.noteId = -1;
    return e;
}

Event legacyCcEvent(int32 offset, int channel, int control, int value, int value2) {
    Event e = blankEvent(offset, Event::kLegacyMIDICCOutEvent);
    // The control number is narrowed to uint8 and the channel and both values to int8.
    e.midiCCOut.controlNumber = static_cast<uint8>(control);
    e.midiCCOut.channel = static_cast<int8>(channel);
    e.midiCCOut.value = static_cast<int8>(value);
    e.midiCCOut.value2 = static_cast<int8>(value2);
    return e;
}

}  // namespace vsthost
