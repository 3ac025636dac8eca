// Values a host sets on the controller, through the built bundle. Hosts built on a common
// plug-in framework set a parameter on the controller and queue the same value for the next
// process call; rendering offline or with the transport idle, they take the state before any
// block comes. The value is in that state all the same, and whatever changes it later (a
// block, a state load) wins over it; nothing of it is sent back to the host.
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

// One thing a host does: set a value on the controller, queue a point for the next block, run
// that block, or load a state (Depth at 40 %).
struct Step {
    enum Kind { kSet, kPoint, kBlock, kLoad } kind;
    ParamID id = 0;
    double value = 0;
};
constexpr Step set(ParamID id, double value) { return {Step::kSet, id, value}; }
constexpr Step point(ParamID id, double value) { return {Step::kPoint, id, value}; }
constexpr Step kBlockRuns{Step::kBlock}, kStateLoaded{Step::kLoad};

struct Case {
    const char* name;
    std::vector<Step> steps;  // after set-up
    double depth, bypass;     // what the state then holds
};

TEST(ZampHostValues, AValueSetOnTheControllerIsInTheNextStateUntilSomethingLaterChangesIt) {
    const std::vector<char> depth40 = chunkWithDepth(0.4);
    const std::vector<Case> cases = {
        {"set, no block", {set(kDepth, 0.8)}, 0.8, 0},
        {"set and queued, one block", {set(kDepth, 0.8), point(kDepth, 0.8), kBlockRuns}, 0.8, 0},
        {"set, then a block without it", {set(kDepth, 0.8), kBlockRuns}, 0.8, 0},
        {"set, then a block bringing another value", {set(kDepth, 0.8), point(kDepth, 0.5), kBlockRuns}, 0.5, 0},
        {"set, then a block bringing back the value before it",
         {set(kDepth, 0.8), point(kDepth, 0.3), kBlockRuns}, 0.3, 0},
        {"set, then a state loaded", {set(kDepth, 0.8), kStateLoaded}, 0.4, 0},
        {"set twice", {set(kDepth, 0.8), set(kDepth, 0.6)}, 0.6, 0},
        {"Bypass set, no block", {set(kBypass, 1)}, 0.3, 1},
        {"Bypass set, then a block bringing it off", {set(kBypass, 1), point(kBypass, 0), kBlockRuns}, 0.3, 0},
        {"Bypass set, then a state loaded", {set(kBypass, 1), kStateLoaded}, 0.4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(ZAMP_BUNDLE);
        s.prepare(48000, kBlock);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::kSet: setOnController(s, step.id, step.value); break;
            case Step::kPoint: s.change(step.id, step.value); break;
            case Step::kBlock: runBlock(s); break;
            case Step::kLoad: ASSERT_EQ(s.plugin->loadState(depth40), kResultOk); break;
            }
        }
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
