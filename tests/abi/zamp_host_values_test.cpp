// Values a host sets on the controller, through the built bundle. Hosts built on a common
// plug-in framework set a parameter on the controller and queue the same value for the next
// process call; rendering offline or with the transport idle, they take the state before any
// block comes. The value is in that state all the same, and whatever changes it later (a
// block, a state load) wins over it; nothing of it is sent back to the host.
#include <functional>
#include <vector>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

constexpr ParamID kDepth = 1, kBypass = 1000;  // Depth 0 .. 100 %, default 30 %
constexpr int kBlock = 128;

// The chunk a session saves now, loaded into a fresh instance, whose controller then shows
// what the chunk holds.
struct Reloaded {
    double depth = -1, bypass = -1;
};
Reloaded reload(Session& s) {
    std::vector<char> chunk;
    EXPECT_TRUE(s.plugin->saveState(&chunk));
    Session fresh(ZAMP_BUNDLE);
    EXPECT_EQ(fresh.plugin->loadState(chunk), kResultOk);
    return {fresh.plugin->controller()->getParamNormalized(kDepth),
            fresh.plugin->controller()->getParamNormalized(kBypass)};
}

void setOnController(Session& s, ParamID id, double normalized) {
    ASSERT_EQ(s.plugin->controller()->setParamNormalized(id, normalized), kResultOk);
}

void runBlock(Session& s) { ASSERT_EQ(s.process(kBlock), kResultOk); }

std::vector<char> chunkWithDepth(double normalized) {
    Session other(ZAMP_BUNDLE);
    other.prepare(48000, kBlock);
    other.change(kDepth, normalized);
    runBlock(other);
    std::vector<char> chunk;
    EXPECT_TRUE(other.plugin->saveState(&chunk));
    return chunk;
}

struct Case {
    const char* name;
    std::function<void(Session&)> steps;  // after set-up
    double depth, bypass;                 // what the state then holds
};

TEST(ZampHostValues, AValueSetOnTheControllerIsInTheNextStateUntilSomethingLaterChangesIt) {
    const std::vector<char> depth40 = chunkWithDepth(0.4);
    const std::vector<Case> cases = {
        {"set, no block", [](Session& s) { setOnController(s, kDepth, 0.8); }, 0.8, 0},
        {"set and queued, one block",
         [](Session& s) {
             setOnController(s, kDepth, 0.8);
             s.change(kDepth, 0.8);
             runBlock(s);
         },
         0.8, 0},
        {"set, then a block without it",
         [](Session& s) {
             setOnController(s, kDepth, 0.8);
             runBlock(s);
         },
         0.8, 0},
        {"set, then a block bringing another value",
         [](Session& s) {
             setOnController(s, kDepth, 0.8);
             s.change(kDepth, 0.5);
             runBlock(s);
         },
         0.5, 0},
        {"set, then a block bringing back the value before it",
         [](Session& s) {
             setOnController(s, kDepth, 0.8);
             s.change(kDepth, 0.3);
             runBlock(s);
         },
         0.3, 0},
        {"set, then a state loaded",
         [&](Session& s) {
             setOnController(s, kDepth, 0.8);
             ASSERT_EQ(s.plugin->loadState(depth40), kResultOk);
         },
         0.4, 0},
        {"set twice", [](Session& s) {
             setOnController(s, kDepth, 0.8);
             setOnController(s, kDepth, 0.6);
         },
         0.6, 0},
        {"Bypass set, no block", [](Session& s) { setOnController(s, kBypass, 1); }, 0.3, 1},
        {"Bypass set, then a block bringing it off",
         [](Session& s) {
             setOnController(s, kBypass, 1);
             s.change(kBypass, 0);
             runBlock(s);
         },
         0.3, 0},
        {"Bypass set, then a state loaded",
         [&](Session& s) {
             setOnController(s, kBypass, 1);
             ASSERT_EQ(s.plugin->loadState(depth40), kResultOk);
         },
         0.4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(ZAMP_BUNDLE);
        s.prepare(48000, kBlock);
        c.steps(s);
        const Reloaded back = reload(s);
        EXPECT_NEAR(back.depth, c.depth, 1e-9);
        EXPECT_EQ(back.bypass, c.bypass);
        for (const auto& edit : s.plugin->handler().edits())
            EXPECT_NE(edit.id, kDepth) << "a value the host set went back to it";
    }
}

// Every state saved after the value was set holds it, not only the first.
TEST(ZampHostValues, EveryStateSavedAfterTheValueHoldsIt) {
    Session s(ZAMP_BUNDLE);
    s.prepare(48000, kBlock);
    setOnController(s, kDepth, 0.8);
    for (int save = 0; save < 3; ++save) EXPECT_NEAR(reload(s).depth, 0.8, 1e-9) << save;
}

}  // namespace
