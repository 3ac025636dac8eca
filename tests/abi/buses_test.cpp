// Bus tables and bus-arrangement negotiation.
#include "abi_support.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

// The fields of one bus that the tests compare.
struct BusRow {
    std::string name;
    int32 channels;
    int32 type;
    bool defaultActive;
};

// Flattens the plug-in's buses of one media type and direction into rows, keeping only the
// kDefaultActive bit of the flags.
std::vector<BusRow> rows(const vsthost::Plugin& plugin, MediaType type, BusDirection dir) {
    std::vector<BusRow> out;
    for (const auto& b : plugin.buses(type, dir))
        out.push_back({b.name, b.channelCount, b.busType, (b.flags & BusInfo::kDefaultActive) != 0});
    return out;
}

// Lets EXPECT_EQ compare vectors of rows, and operator<< lets gtest print the rows that differ.
bool operator==(const BusRow& a, const BusRow& b) {
    return a.name == b.name && a.channels == b.channels && a.type == b.type && a.defaultActive == b.defaultActive;
}
std::ostream& operator<<(std::ostream& o, const BusRow& r) {
    return o << r.name << "/" << r.channels << "/" << r.type << "/" << r.defaultActive;
}

}  // namespace

// For every bundle, the output is a single default-active "Stereo Out"; the inputs grow by
// two-channel aux buses that are inactive by default, one for each extra channel pair.
TEST(Buses, FollowTheDescriptionsInputCountAndMidiFlags) {
    const BusRow stereoIn{"Stereo In", 2, kMain, true};
    const BusRow stereoOut{"Stereo Out", 2, kMain, true};
    auto aux = [](const char* name) { return BusRow{name, 2, kAux, false}; };
    struct Case {
        const char* bundle;
        std::vector<BusRow> audioIn;
        std::vector<BusRow> eventIn, eventOut;
    };
    const Case cases[] = {
        {PROBE_BUNDLE, {stereoIn}, {}, {}},
        {DEMOMIDI_BUNDLE, {stereoIn, aux("Sidechain")}, {{"MIDI In", 16, kMain, true}}, {{"MIDI Out", 16, kMain, true}}},
        {PROBE6_BUNDLE, {stereoIn, aux("Input 3-4"), aux("Input 5-6")}, {}, {}},
        {PROBE40_BUNDLE,
         {stereoIn, aux("Input 3-4"), aux("Input 5-6"), aux("Input 7-8"), aux("Input 9-10"), aux("Input 11-12"),
          aux("Input 13-14"), aux("Input 15-16")},
         {},
         {}},
    };
    for (const Case& c : cases) {
        Session s(c.bundle);
        ASSERT_TRUE(s.plugin);
        EXPECT_EQ(rows(*s.plugin, kAudio, kInput), c.audioIn) << c.bundle;
        EXPECT_EQ(rows(*s.plugin, kAudio, kOutput), std::vector<BusRow>{stereoOut}) << c.bundle;
        EXPECT_EQ(rows(*s.plugin, kEvent, kInput), c.eventIn) << c.bundle;
        EXPECT_EQ(rows(*s.plugin, kEvent, kOutput), c.eventOut) << c.bundle;
    }
}

TEST(Buses, AcceptOnlyOneStereoOrMonoOutputFedByAMatchingInput) {
    using namespace SpeakerArr;
    struct Case {
        std::vector<SpeakerArrangement> in, out;
        bool accepted;
    };
    const Case cases[] = {
        {{kStereo}, {kStereo}, true},
        {{kMono}, {kStereo}, true},
        {{kMono}, {kMono}, true},
        {{}, {kStereo}, true},
        {{kStereo}, {kStereo, kStereo}, false},  // two outputs
        {{kStereo}, {k51}, false},
        {{kStereo}, {}, false},
        {{k51}, {kStereo}, false},
        {{kStereo}, {kMono}, false},  // a stereo input cannot feed a mono output
    };
    // A fresh instance for each case, so an arrangement accepted in one case does not carry into
    // the next.
    for (const Case& c : cases) {
        Session s(PROBE_BUNDLE);
        ASSERT_TRUE(s.plugin);
        const tresult r = s.plugin->setBusArrangements(c.in, c.out);
        // Any result other than kResultFalse counts as accepted; the case index is found by
        // pointer difference.
        EXPECT_EQ(r != kResultFalse, c.accepted) << "case " << (&c - cases);
        // The output arrangement is read back so that a refused case can be checked against the
        // starting kStereo.
        SpeakerArrangement out = 0;
        s.plugin->processor()->getBusArrangement(kOutput, 0, out);
        if (!c.accepted) {
            EXPECT_EQ(out, kStereo) << "a refused arrangement leaves the buses as they were";
        }
    }
    // After a mono input is accepted, the input bus must report kMono, not merely return
    // kResultTrue.
    Session s(PROBE_BUNDLE);
    ASSERT_EQ(s.plugin->setBusArrangements({kMono}, {kStereo}), kResultTrue);
    SpeakerArrangement in = 0;
    s.plugin->processor()->getBusArrangement(kInput, 0, in);
    EXPECT_EQ(in, kMono);
}
