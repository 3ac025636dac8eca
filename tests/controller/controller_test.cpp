// The controller over a real processor's shared instance: following the state chunk, undo
// through "Edit state", the timer's work without a run loop, and the editor's life.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fake_run_loop.h"
#include "recording_handler.h"
#include "tests/state/byte_stream.h"
#include "tests/state/shell_fixture.h"

namespace {

using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using testing_support::ByteStream;
using testing_support::RecordingHandler;
using Calls = std::vector<std::string>;

// The normalized distance between two undo keys: key k is k * kStep, so key 1 prints as
// 1.5259e-05.
constexpr double kStep = 1 / 65535.0;

// Attaches a recording handler to the controller of the shared shell and drops the calls that
// attaching caused. Each test therefore starts from an empty record.
struct Fixture : testing_support::ShellUnderTest {
  Fixture() {
    controller->setComponentHandler(&handler);
    handler.take();
  }
  // The handler dies before the controller's terminate, which would release it.
  ~Fixture() { controller->setComponentHandler(nullptr); }
  double param(uint32_t id) { return controller->getParamNormalized(id); }
  // One finished gesture in the editor that moves slider 2 to value.
  int32_t gesture(double value) {
    // The snapshot is refreshed before slider 2 changes, so key 0 keeps the earlier 0.5.
    // Committing makes a new undo key, and syncing as an editor frame (true) sends that key and
    // the slider edit to the handler.
    controller->refreshCurrentSnapshot();
    program().slider2 = value;
    controller->commitEditState();
    controller->syncSliderChanges(true);
    return shared().currentKey.load();
  }
  RecordingHandler handler;
};

TEST(Controller, AFinishedGestureBecomesAnUndoKeyThatTheHostCanRecall) {
  Fixture f;
  // The first gesture after construction gets key 1.
  const int32_t key = f.gesture(0.9);
  EXPECT_EQ(key, 1);
  // The edit-state edit and the dirty mark come first, then the slider 2 gesture, all inside one
  // group edit.
  EXPECT_EQ(f.handler.take(), (Calls{"group start", "begin 1001", "perform 1001 1.5259e-05",
                                     "end 1001", "dirty 1", "begin 2", "perform 2 0.9", "end 2",
                                     "group finish"}));
  // Undo: the host sets "Edit state" back to key 0.
  EXPECT_EQ(f.controller->setParamNormalized(1001, 0.0), kResultOk);
  // Setting edit state to key 0 recalls that key's snapshot into the program and into the
  // controller's parameters.
  EXPECT_EQ(f.program().slider2, 0.5);
  EXPECT_EQ(f.param(2), 0.5);
  EXPECT_EQ(f.param(1001), 0.0);
  EXPECT_EQ(f.shared().currentKey.load(), 0);
  // One parameter refresh; the undo kept the latency, so no latency restart.
  EXPECT_EQ(f.handler.take(), (Calls{"restart 4"}));
  // Redo.
  EXPECT_EQ(f.controller->setParamNormalized(1001, kStep), kResultOk);
  // Key 1 holds the program after the gesture, so recalling it brings slider 2 back to 0.9.
  EXPECT_EQ(f.program().slider2, 0.9);
  EXPECT_EQ(f.param(2), 0.9);
}

// An undo's recall waits for the audio thread's lock; the file work it implies runs after.
TEST(Controller, AnUndoLeavesTheWorkAfterTheReadUntilTheLockIsFree) {
  Fixture f;
  f.gesture(0.9);
  // Records the steps taken under and after the shared mutex while the undo runs.
  state_test::StateReadSteps recorded(f.shared().mutex);
  EXPECT_EQ(f.controller->setParamNormalized(1001, 0.0), kResultOk);
  EXPECT_EQ(f.program().slider2, 0.5);
  // The snapshot read happens first, and the rest of the work runs only after the lock is
  // released.
  EXPECT_EQ(recorded.steps, (std::vector<std::string>{"read", "after, unlocked"}));
}

TEST(Controller, EditStateRequestsThatNeedNothingOrNameNoSnapshot) {
  struct Case {
    const char* what;
    double value;
    Steinberg::tresult result;
  };
  // The current key needs no work and is accepted. Key 7 was never made, and NaN is not a key, so
  // both are refused.
  const Case cases[] = {
      {"the current key", kStep, kResultOk},
      {"an unknown key", 7 * kStep, kInvalidArgument},
      {"not a key at all", std::nan(""), kInvalidArgument},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.gesture(0.9);
    f.handler.take();
    const double before = f.param(1001);
    EXPECT_EQ(f.controller->setParamNormalized(1001, c.value), c.result) << c.what;
    EXPECT_EQ(f.program().slider2, 0.9) << c.what;
    EXPECT_EQ(f.shared().currentKey.load(), 1) << c.what;
    EXPECT_TRUE(f.handler.take().empty()) << c.what;
    // Only refusals are checked for an unchanged edit-state value; for the current key the value
    // is kStep either way.
    if (c.result != kResultOk) {
      EXPECT_EQ(f.param(1001), before) << c.what;
    }
  }
}

TEST(Controller, KeysFromBeforeAStateLoadAreRefused) {
  Fixture f;
  f.gesture(0.9);
  ByteStream saved;
  ASSERT_EQ(f.processor->getState(&saved), kResultOk);
  saved.position = 0;
  ASSERT_EQ(f.processor->setState(&saved), kResultOk);
  saved.position = 0;
  ASSERT_EQ(f.controller->setComponentState(&saved), kResultOk);
  // Loading a state starts a new history, so the next key is 2 and keys 0 and 1 no longer name
  // snapshots.
  EXPECT_EQ(f.param(1001), 2 * kStep) << "the fresh key of the new history";
  EXPECT_EQ(f.controller->setParamNormalized(1001, 0.0), kInvalidArgument);
  EXPECT_EQ(f.controller->setParamNormalized(1001, kStep), kInvalidArgument);
}

TEST(Controller, SetComponentStateFollowsTheChunkAndRefusesGarbage) {
  Fixture f;
  f.program().slider5 = 0.125;
  f.processor->bypass = true;
  ByteStream saved;
  ASSERT_EQ(f.processor->getState(&saved), kResultOk);
  saved.position = 0;
  ASSERT_EQ(f.controller->setComponentState(&saved), kResultOk);
  // Slider 5 runs over 0..1, so its normalized value equals 0.125, and bypass on reads as 1.0.
  EXPECT_EQ(f.param(5), 0.125);
  EXPECT_EQ(f.param(1000), 1.0);

  // Three refused chunks: a short fixed string, arbitrary text, and the valid chunk with its last
  // 9 bytes cut off. Each must leave the values from the good chunk in place.
  for (const std::string& bad : {std::string("JSFXVST3"), std::string("garbage chunk"),
                                 saved.data.substr(0, saved.data.size() - 9)}) {
    ByteStream in(bad);
    EXPECT_EQ(f.controller->setComponentState(&in), kResultFalse);
    EXPECT_EQ(f.param(5), 0.125);
    EXPECT_EQ(f.param(1000), 1.0);
  }
  EXPECT_EQ(f.controller->setComponentState(nullptr), kResultFalse);
}

// Without an editor, the timer sets the changed value without edits and asks for one parameter
// restart (restart 4). The automate mark produces no gesture. The second tick finds nothing new.
TEST(Controller, WithoutAnEditorTheTimerPassesEffectChangesOnQuietly) {
  Fixture f;
  f.program().slider1 = 0.75;
  f.program().automateMask[0] = 1;
  f.controller->onTimer();
  EXPECT_EQ(f.handler.take(), (Calls{"restart 4"}));
  EXPECT_EQ(f.param(1), 0.75);
  f.controller->onTimer();
  EXPECT_TRUE(f.handler.take().empty());
}

TEST(Controller, HostValuesAreNotSentBack) {
  Fixture f;
  EXPECT_EQ(f.controller->setParamNormalized(2, 0.875), kResultOk);
  f.controller->onTimer();
  EXPECT_TRUE(f.handler.take().empty());
  // Nothing is sent on the tick, and the program's value does not replace the host's.
  EXPECT_EQ(f.param(2), 0.875) << "the program's older value does not overwrite the host's";
}

TEST(Controller, ALatencyChangeGivesARestart) {
  Fixture f;
  f.shared().latencyChanged = 1;
  f.controller->onTimer();
  // Restart 8 is the latency restart; the flag is used up, so the next tick is quiet.
  EXPECT_EQ(f.handler.take(), (Calls{"restart 8"}));
  f.controller->onTimer();
  EXPECT_TRUE(f.handler.take().empty());
}

TEST(Controller, WithoutARunLoopHostCallsDoTheTimersWork) {
  Fixture f;
  f.shared().latencyChanged = 1;
  f.program().slider5 = 0.5;
  EXPECT_EQ(f.controller->setParamNormalized(1, 0.5), kResultOk);
  // With no run loop, a host call does the timer's work: the latency restart comes first, then the
  // parameter restart for slider 5.
  EXPECT_EQ(f.handler.take(), (Calls{"restart 8", "restart 4"}));
}

TEST(Controller, AHostRunLoopTakesTheTimersWork) {
  testing_support::FakeRunLoop loop;
  testing_support::RunLoopOwner context(&loop);
  auto* controller = new jsfx::vst3::Controller();
  // The run loop comes from the host context passed to initialize. Initialize registers one 30 ms
  // timer there, and terminate unregisters it.
  ASSERT_EQ(controller->initialize(&context), kResultOk);
  EXPECT_EQ(loop.timers.size(), 1u);
  EXPECT_EQ(loop.lastInterval, 30u);
  controller->terminate();
  EXPECT_TRUE(loop.timers.empty());
  controller->release();
}

TEST(Controller, AnEditorCountsAsOpenOnlyWhileAttached) {
  Fixture f;
  int a = 0, b = 0;
  // The addresses of two ints give two distinct editor pointers for the controller to track.
  auto* first = reinterpret_cast<jsfx::vst3::Editor*>(&a);
  auto* second = reinterpret_cast<jsfx::vst3::Editor*>(&b);
  testing_support::FakeRunLoop vectorPath;
  testing_support::RunLoopOwner frame(&vectorPath);

  // A view that was created but never attached does not count as open, so the timer still passes
  // changes on with a restart.
  f.controller->editorCreated(first);
  EXPECT_FALSE(f.controller->editorOpen());
  f.program().slider1 = 0.5;
  f.controller->onTimer();
  EXPECT_EQ(f.handler.take(), (Calls{"restart 4"})) << "a created view is no open editor";

  // Releasing a view that was never attached still clears the active editor.
  f.controller->editorReleased(first);  // released without ever being attached
  EXPECT_EQ(f.controller->activeEditor, nullptr);

  f.controller->editorCreated(second);
  // Attaching the view to a frame that offers a run loop registers the timer on that loop.
  f.controller->editorFrameAttached(second, &frame);
  EXPECT_TRUE(f.controller->editorOpen());
  EXPECT_EQ(vectorPath.timers.size(), 1u) << "the frame's run loop drives the timer";
  f.program().slider1 = 0.25;
  // While the editor is open, a timer firing sends nothing to the handler.
  vectorPath.fire();
  EXPECT_TRUE(f.handler.take().empty()) << "the editor's frames pass changes on instead";
  // Closing the editor unregisters the timer from the frame's loop.
  f.controller->editorClosed(second);
  EXPECT_FALSE(f.controller->editorOpen());
  EXPECT_TRUE(vectorPath.timers.empty());
  f.controller->editorReleased(second);
}

TEST(Controller, AHandlerWithoutGroupEditsStillGetsTheUndoEdit) {
  Fixture f;
  // A handler without group edits gets no group start or finish and no dirty call, but it still
  // receives the undo key's edit.
  RecordingHandler plain(/*offerHandler2=*/false);
  f.controller->setComponentHandler(&plain);
  f.gesture(0.9);
  EXPECT_EQ(plain.take(), (Calls{"begin 1001", "perform 1001 1.5259e-05", "end 1001", "begin 2",
                                 "perform 2 0.9", "end 2"}));
  // Detaches the local handler before it goes out of scope, as the fixture's destructor does for
  // its own.
  f.controller->setComponentHandler(nullptr);
}

}  // namespace
