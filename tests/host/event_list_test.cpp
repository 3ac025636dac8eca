// The host's event list: fixed capacity and refused reads.
#include "host/event_list.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using vsthost::EventList;

// With capacity 2 the third add is refused rather than growing the list, and the count stays at 2;
// clear then empties it.
TEST(EventList, HoldsAtMostItsCapacity) {
    EventList list(2);
    Vst::Event e = vsthost::noteOnEvent(3, 1, 60, 0.5f);
    EXPECT_EQ(list.addEvent(e), kResultOk);
    EXPECT_EQ(list.addEvent(e), kResultOk);
    EXPECT_NE(list.addEvent(e), kResultOk);
    EXPECT_EQ(list.getEventCount(), 2);
    list.clear();
    EXPECT_EQ(list.getEventCount(), 0);
}

// refuseIndex(1) before the second add makes index 1 unreadable even though the poly-pressure
// event was stored there. Index 2, past the end, and -1 fail the same way.
TEST(EventList, ReadsBackWhatWasAddedAndRefusesBadIndices) {
    EventList list(4);
    Vst::Event cc = vsthost::legacyCcEvent(7, 2, 129, 10, 64);
    list.addEvent(cc);
    list.refuseIndex(1);
    Vst::Event poly = vsthost::polyPressureEvent(0, 0, 60, 1.0f);
    list.addEvent(poly);

    Vst::Event out{};
    ASSERT_EQ(list.getEvent(0, out), kResultOk);
    EXPECT_EQ(out.type, Vst::Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(out.sampleOffset, 7);
    EXPECT_EQ(out.midiCCOut.controlNumber, 129);
    EXPECT_EQ(out.midiCCOut.channel, 2);
    EXPECT_EQ(out.midiCCOut.value2, 64);
    EXPECT_EQ(list.getEvent(1, out), kResultFalse);
    EXPECT_EQ(list.getEvent(2, out), kResultFalse);
    EXPECT_EQ(list.getEvent(-1, out), kResultFalse);
}
