// EditSync against a recording host: the call sequences of drags, quiet updates, automate
// marks, echoes of host values, undo announcements and hosts without group edits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "recording_handler.h"
#include "tests/state/state_test_program.h"
#include "vst/controller_sync.h"

namespace {

using jsfx::vst3::EditSync;
using testing_support::RecordingHandler;
using Calls = std::vector<std::string>;

// The controller side: sliders 1, 2 and 5 of the test program (0..1, so normalized = plain)
// and its own parameter values.
class FakeTarget : public jsfx::vst3::EditTarget {
 public:
  // Three slider records; index 0, 1 and 2 map through kSliders to sliders 1, 2 and 5.
  int32_t sliderRecordCount() const override { return 3; }
  int32_t sliderNumberAt(int32_t index) const override {
    return state_test::kSliders[index].number;
  }
  // Clamps to 0..1: -0.2 becomes 0 and 1.3 becomes 1; otherwise normalized equals plain.
  double normalizedAt(int32_t, double plain) const override {
    return std::min(1.0, plain > 0 ? plain : 0.0);
  }
  // With a grid, the processor rounds host values to it, as a stepped slider does.
  bool holdsHostValue(int32_t index, double plain, double normalized) const override {
    // Example with grid 0.1: host 0.5371 rounds to 0.5, which matches a program holding 0.5, so
    // the value is recognised as the host's. Without a grid, only a value within 1e-9 matches.
    const double v = grid > 0 ? std::round(normalized / grid) * grid : normalized;
    return std::fabs(normalizedAt(index, v) - plain) <= 1e-9;
  }
  double parameterValue(uint32_t id) override { return parameters[id]; }
  // Stores the value without any handler call; the tests use this to tell quiet updates from
  // edits.
  void setParameterQuietly(uint32_t id, double normalized) override {
    parameters[id] = normalized;
  }
  Steinberg::Vst::IComponentHandler* componentHandler() override { return handler; }

  // Starts equal to the fixture's program, with edit state at key 0.
  std::map<uint32_t, double> parameters{{1, 0.25}, {2, 0.5}, {5, 0.75}, {1001, 0.0}};
  double grid = 0;
  Steinberg::Vst::IComponentHandler* handler = nullptr;
};

// Bundles the program, the controller-side target, the recording handler and the EditSync under
// test. now is the clock, in seconds, handed to every sync.
struct Fixture {
  explicit Fixture(bool offerHandler2 = true) : handler(offerHandler2) {
    target.handler = &handler;
    program.slider1 = 0.25;  // the program starts where the parameters are
    program.slider2 = 0.5;
    program.slider5 = 0.75;
  }
  state_test::StateTest_Program program;
  FakeTarget target;
  RecordingHandler handler;
  EditSync sync;
  double now = 100.0;

  // true marks a sync from an editor frame; timerTick passes false.
  void editorFrame() { sync.syncSliderChanges(target, program, true, now); }
  void timerTick() { sync.syncSliderChanges(target, program, false, now); }
};

struct Step {
  const char* what;
  std::function<void(Fixture&)> act;
  Calls expected;
};

// Each step acts and then takes everything recorded since the last step, so each expectation
// covers only that step's calls.
void run(Fixture& f, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    step.act(f);
    EXPECT_EQ(f.handler.take(), step.expected) << step.what;
  }
}

// 1/65535 as the recording handler prints it.
const char* kKeyOne = "perform 1001 1.5259e-05";

TEST(EditSync, ADragInTheEditorBecomesOneGroupedGestureAndAnUndoKey) {
  Fixture f;
  run(f, {
      {"press and move",
       [](Fixture& f) { f.program.mouse_cap = 1; f.program.slider2 = 0.6; f.editorFrame(); },
       {"group start", "begin 2", "perform 2 0.6"}},
      {"move again", [](Fixture& f) { f.program.slider2 = 0.7; f.editorFrame(); },
       {"perform 2 0.7"}},
      {"hold still", [](Fixture& f) { f.editorFrame(); }, {}},
      {"release: commit, then sync",
       [](Fixture& f) {
         // Releasing the mouse, then committing key 1 before the frame, makes that frame send the
         // edit-state edit and the dirty mark before closing slider 2's gesture and the group.
         f.program.mouse_cap = 0;
         f.sync.announceEditState(f.target, 1);
         f.editorFrame();
       },
       {"begin 1001", kKeyOne, "end 1001", "dirty 1", "end 2", "group finish"}},
      {"next frame", [](Fixture& f) { f.editorFrame(); }, {}},
  });
  EXPECT_EQ(f.target.parameters[2], 0.7);
  EXPECT_DOUBLE_EQ(f.target.parameters[1001], 1 / 65535.0);
  EXPECT_FALSE(f.sync.groupEditOpen());
  // A count of 1 means every reference taken by a handler2 query was given back.
  EXPECT_EQ(f.handler.references, 1u) << "every handler2 query is released";
}

TEST(EditSync, WithoutAnEditorChangesAreSetQuietlyWithOneRestartPerTick) {
  Fixture f;
  run(f, {
      {"two sliders change",
       [](Fixture& f) { f.program.slider1 = 0.1; f.program.slider5 = 0.2; f.timerTick(); },
       {"restart 4"}},
      {"nothing changed", [](Fixture& f) { f.timerTick(); }, {}},
      {"automate mark and dirty flag are dropped",
       [](Fixture& f) {
         // A tick drops the automate mark and the dirty flag instead of keeping them for a later
         // editor frame.
         f.program.automateMask[0] = 1;
         f.program.stateDirty = 1;
         f.timerTick();
       },
       {}},
      {"and stay dropped in the next editor frame", [](Fixture& f) { f.editorFrame(); }, {}},
  });
  EXPECT_EQ(f.target.parameters[1], 0.1);
  EXPECT_EQ(f.target.parameters[5], 0.2);
}

TEST(EditSync, AutomateWithoutChangeOpensAGestureWithoutPerform) {
  Fixture f;
  run(f, {
      {"automate mark while held",
       [](Fixture& f) { f.program.mouse_cap = 2; f.program.automateMask[0] = 1; f.editorFrame(); },
       {"begin 1"}},
      {"released", [](Fixture& f) { f.program.mouse_cap = 0; f.editorFrame(); }, {"end 1"}},
  });
}

TEST(EditSync, AStateFlagFromTheEditorMarksTheProjectDirty) {
  Fixture f;
  run(f, {{"state flagged",
           [](Fixture& f) { f.program.stateDirty = 1; f.editorFrame(); },
           {"group start", "group finish", "dirty 1"}}});
}

// The host set slider 2 to 0.75 while the program still held 0.5 (normalized). A change the
// program marks itself (its interface, a preset it loads) is the program's, even when it puts
// back the value the slider had.
TEST(EditSync, HostValuesAreNeverEchoedBack) {
  struct Case {
    const char* what;
    double programAfter;  // the program's value at the next sync
    bool marked;          // the program marked slider 2 as changed by itself
    Calls expected;
    bool stillPending;
  };
  const Case cases[] = {
      {"not arrived yet", 0.5, false, {}, true},
      {"arrived", 0.75, false, {}, false},
      {"program moved on by itself", 0.4, false, {"group start", "begin 2", "perform 2 0.4"}, false},
      {"program put back its own value", 0.5, true, {"group start", "begin 2", "perform 2 0.5"}, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.program.mouse_cap = 1;
    f.program.slider2 = 0.5;
    // Records that the host put slider 2 at 0.75 while the program still holds 0.5. The entry
    // stays pending until the program reaches 0.75 or moves elsewhere.
    f.sync.noteHostChange(2, 0.5, 0.75);
    f.target.parameters[2] = 0.75;
    f.program.slider2 = c.programAfter;
    // Bit value 2 is record index 1, which is slider 2; the mark makes even a returned 0.5 count
    // as the program's own change.
    if (c.marked) f.program.changeMask[0] = 2;
    f.editorFrame();
    EXPECT_EQ(f.handler.take(), c.expected) << c.what;
    EXPECT_EQ(f.sync.hostChange(2).pending, c.stillPending) << c.what;
    f.timerTick();
    // While the host value is still pending, the tick keeps the host's 0.75; otherwise the
    // parameter follows the program.
    EXPECT_EQ(f.target.parameters[2], c.stillPending ? 0.75 : c.programAfter) << c.what;
  }
}

// A host ramp on a slider the processor rounds to 0.1: each value arrives rounded, and neither
// an editor frame nor a timer tick sends it back or asks for a restart.
TEST(EditSync, HostValuesAreRecognisedAfterTheSlidersRounding) {
  for (const bool fromEditor : {true, false}) {
    Fixture f;
    f.target.grid = 0.1;
    f.program.slider2 = 0.5;
    f.target.parameters[2] = 0.5;
    // Example: host 0.5649 is stored by the processor as 0.6, and the grid rounds 0.5649 to 0.6 as
    // well, so the sync sees the host's own value.
    for (const double host : {0.5123, 0.5371, 0.5649, 0.5898, 0.6172}) {
      f.sync.noteHostChange(2, f.program.slider2, host);
      f.target.parameters[2] = host;
      f.program.slider2 = std::round(host * 10) / 10;  // what the processor stores
      // Two syncs in a row check that nothing is sent on a later sync either.
      for (int sync = 0; sync < 2; ++sync) fromEditor ? f.editorFrame() : f.timerTick();
      EXPECT_EQ(f.handler.take(), Calls{}) << host << (fromEditor ? " editor" : " timer");
      EXPECT_EQ(f.target.parameters[2], host) << "the host keeps its own value";
    }
  }
}

TEST(EditSync, AGestureOpenedInTheEditorEndsAfterAQuarterSecondOfTimerTicks) {
  Fixture f;
  run(f, {
      {"editor frame while held",
       [](Fixture& f) { f.program.mouse_cap = 1; f.program.slider5 = 0.3; f.editorFrame(); },
       {"group start", "begin 5", "perform 5 0.3"}},
      {"tick shortly after", [](Fixture& f) { f.now += 0.2; f.timerTick(); }, {}},
      {"tick after the idle time", [](Fixture& f) { f.now += 0.1; f.timerTick(); },
       {"end 5", "group finish"}},
  });
}

TEST(EditSync, ClosingTheEditorEndsOpenGesturesAndTheGroup) {
  Fixture f;
  f.program.mouse_cap = 1;
  f.program.slider1 = 0.9;
  f.editorFrame();
  f.handler.take();
  // Ends the gesture opened by the drag on slider 1, then the group; a second call finds nothing
  // open and sends nothing.
  f.sync.closeGestures(f.target);
  EXPECT_EQ(f.handler.take(), (Calls{"end 1", "group finish"}));
  EXPECT_FALSE(f.sync.gesture(1).open);
  f.sync.closeGestures(f.target);
  EXPECT_TRUE(f.handler.take().empty());
}

TEST(EditSync, AHostWithoutGroupEditsGetsPlainEdits) {
  Fixture f(/*offerHandler2=*/false);
  run(f, {
      {"drag", [](Fixture& f) { f.program.mouse_cap = 1; f.program.slider2 = 0.6; f.editorFrame(); },
       {"begin 2", "perform 2 0.6"}},
      {"release with a flagged state",
       [](Fixture& f) {
         f.program.mouse_cap = 0;
         // A flagged state sends no dirty mark to a handler without group edits, but the undo
         // key's edit still goes out.
         f.program.stateDirty = 1;
         f.sync.announceEditState(f.target, 1);
         f.editorFrame();
       },
       {"begin 1001", kKeyOne, "end 1001", "end 2"}},
  });
  EXPECT_FALSE(f.sync.groupEditOpen());
}

TEST(EditSync, WithoutAHandlerOnlyTheControllerValuesChange) {
  Fixture f;
  // With no handler, parameter values and the edit-state key still update, and the group is not
  // left open.
  f.target.handler = nullptr;
  f.program.mouse_cap = 1;
  f.program.slider2 = 0.6;
  f.editorFrame();
  f.sync.announceEditState(f.target, 3);
  f.program.mouse_cap = 0;
  f.editorFrame();
  EXPECT_EQ(f.target.parameters[2], 0.6);
  // Key 3 is stored as 3/65535 normalized.
  EXPECT_DOUBLE_EQ(f.target.parameters[1001], 3 / 65535.0);
  EXPECT_FALSE(f.sync.groupEditOpen());
  EXPECT_TRUE(f.handler.take().empty());
}

TEST(EditSync, RefreshAfterRecallSetsEveryParameterAndForgetsHostValues) {
  Fixture f;
  f.sync.noteHostChange(2, 0.5, 0.9);
  f.program.slider1 = 0.05;
  f.program.slider2 = 0.15;
  f.program.slider5 = 0.95;
  // A recall sets every slider and the edit-state key (4/65535) with a single parameter restart,
  // and it drops the pending host value for slider 2.
  f.sync.refreshAfterRecall(f.target, f.program, 4);
  EXPECT_EQ(f.handler.take(), (Calls{"restart 4"}));
  EXPECT_EQ(f.target.parameters[1], 0.05);
  EXPECT_EQ(f.target.parameters[2], 0.15);
  EXPECT_EQ(f.target.parameters[5], 0.95);
  EXPECT_DOUBLE_EQ(f.target.parameters[1001], 4 / 65535.0);
  EXPECT_FALSE(f.sync.hostChange(2).pending);
}

}  // namespace
