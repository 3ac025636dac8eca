// MIDI through the DemoMidi bundle, whose program sends back every event it receives: each
// row checks the conversion into the program and back out again.
#include <cstring>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

// The bytes sit in a static array because the event only points at them and must stay readable
// after this returns. The case table expects a sysex event to produce no output.
Event dataEvent(int32 offset) {
    static const uint8 sysex[] = {0xF0, 0x7E, 0xF7};
    Event e{};
    e.type = Event::kDataEvent;
    e.sampleOffset = offset;
    e.data.type = DataEvent::kMidiSysEx;
    e.data.size = sizeof sysex;
    e.data.bytes = sysex;
    return e;
}

// One comparable line per output event.
std::string describe(const Event& e) {
    // Velocities are multiplied back by 127 and printed without decimals, so an output velocity of
    // 64/127 reads as v64.
    char text[128];
    switch (e.type) {
        case Event::kNoteOnEvent:
            std::snprintf(text, sizeof text, "@%d on ch%d p%d v%.0f len%d id%d tune%g", e.sampleOffset, e.noteOn.channel,
                          e.noteOn.pitch, e.noteOn.velocity * 127, e.noteOn.length, e.noteOn.noteId, e.noteOn.tuning);
            break;
        case Event::kNoteOffEvent:
            std::snprintf(text, sizeof text, "@%d off ch%d p%d v%.0f id%d", e.sampleOffset, e.noteOff.channel,
                          e.noteOff.pitch, e.noteOff.velocity * 127, e.noteOff.noteId);
            break;
        case Event::kLegacyMIDICCOutEvent:
            std::snprintf(text, sizeof text, "@%d cc%d ch%d %d %d", e.sampleOffset, e.midiCCOut.controlNumber,
                          e.midiCCOut.channel, e.midiCCOut.value, e.midiCCOut.value2);
            break;
        // Any other event type prints only its offset and type number, so an unexpected event
        // still adds a row and breaks the comparison.
        default:
            std::snprintf(text, sizeof text, "@%d type%d", e.sampleOffset, e.type);
    }
    // Bus, flags and ppq are appended only when nonzero, so an output that kept the input's bus 3
    // or set any flag shows up as a mismatch.
    return std::string(text) + (e.busIndex != 0 ? " bus" + std::to_string(e.busIndex) : "") +
           (e.flags != 0 ? " flags" : "") + (e.ppqPosition != 0 ? " ppq" : "");
}

}  // namespace

TEST(Midi, EventsComeBackConvertedBothWays) {
    struct Case {
        Event in;
        const char* out;  // empty: dropped
    };
    // Offsets rise row by row, and an empty out string means that input must produce no output at
    // all.
    const Case cases[] = {
        {vsthost::noteOnEvent(10, 3, 60, 0.5f), "@10 on ch3 p60 v64 len0 id-1 tune0"},  // 63.5 rounds up
        {vsthost::noteOnEvent(11, 3, 61, 1.5f), "@11 on ch3 p61 v127 len0 id-1 tune0"},  // clamped
        {vsthost::noteOnEvent(12, 4, 62, 0.0f), "@12 off ch4 p62 v0 id-1"},              // velocity 0 is a note off
        {vsthost::noteOffEvent(13, 15, 63, 1.0f), "@13 off ch15 p63 v127 id-1"},
        {vsthost::noteOnEvent(14, 19, 64, 1.0f), "@14 on ch3 p64 v127 len0 id-1 tune0"},  // channel 19 and 0x0F
        {vsthost::polyPressureEvent(15, 2, 65, 0.25f), "@15 cc131 ch2 65 32"},
        {vsthost::legacyCcEvent(16, 1, 7, 100, 0), "@16 cc7 ch1 100 0"},
        {vsthost::legacyCcEvent(17, 5, 128, 90, 0), "@17 cc128 ch5 90 0"},   // channel pressure
        {vsthost::legacyCcEvent(18, 6, 129, 5, 64), "@18 cc129 ch6 5 64"},   // pitch bend
        {vsthost::legacyCcEvent(19, 7, 130, 12, 0), "@19 cc130 ch7 12 0"},   // program change
        {vsthost::legacyCcEvent(20, 8, 131, 60, 33), "@20 cc131 ch8 60 33"}, // polyphonic pressure
        {vsthost::legacyCcEvent(21, 0, 200, 1, 1), ""},
        {dataEvent(22), ""},
        {vsthost::noteOnEvent(100, 0, 70, 1.0f), "@100 on ch0 p70 v127 len0 id-1 tune0"},  // in the second chunk
        {vsthost::noteOnEvent(511, 0, 71, 1.0f), "@511 on ch0 p71 v127 len0 id-1 tune0"},
        {vsthost::noteOnEvent(512, 0, 72, 1.0f), ""},  // past the block
        {vsthost::noteOnEvent(-1, 0, 73, 1.0f), ""},
    };
    // The session is prepared for 64-frame blocks, but a separate 512-frame block sends every
    // event in one call. Offsets 100 and 511 therefore fall past the first chunk, while 512 and -1
    // lie outside 0..511.
    Session s(DEMOMIDI_BUNDLE);
    s.prepare(48000, 64);
    vsthost::BlockLayout layout = s.block->layout();
    layout.maxSamples = 512;
    vsthost::ProcessBlock block(layout);
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        Event e = c.in;
        e.busIndex = 3;  // the host's bus index is not looked at
        ASSERT_EQ(block.inputEvents().addEvent(e), kResultOk);
        // Only rows that expect an output are collected, in input order, because the output list
        // is compared as a whole sequence.
        if (*c.out) expected.push_back(c.out);
    }
    ASSERT_EQ(block.process(*s.plugin->processor(), 512), kResultOk);
    std::vector<std::string> got;
    // Every output event becomes one line, so a difference in count, order or any field fails the
    // comparison.
    for (const Event& e : block.outputEvents().events()) got.push_back(describe(e));
    EXPECT_EQ(got, expected);
}

// The list is given three note-ons at offsets 0, 1 and 2.
TEST(Midi, UnreadableEventsAreSkipped) {
    Session s(DEMOMIDI_BUNDLE);
    s.prepare(48000, 256);
    for (int i = 0; i < 3; ++i) {
        Event e = vsthost::noteOnEvent(i, 0, 60 + i, 1.0f);
        s.block->inputEvents().addEvent(e);
    }
    // refuseIndex(1) makes the list fail to hand over the second event. The test expects two
    // outputs whose second has pitch 62, the third input's, so a failed read skips one event
    // rather than ending the loop.
    s.block->inputEvents().refuseIndex(1);
    s.process(256);
    ASSERT_EQ(s.block->outputEvents().getEventCount(), 2);
    EXPECT_EQ(s.block->outputEvents().events()[1].noteOn.pitch, 62);
}
