// RunLoopTimer: which run loop drives the tick, and the fallback when none does.

#include <gtest/gtest.h>

#include "fake_run_loop.h"
#include "vst/run_loop_timer.h"

namespace {

using jsfx::vst3::RunLoopTimer;
using testing_support::FakeRunLoop;
using testing_support::RunLoopOwner;

// The timer is declared last, so it is destroyed before the run loops and owners it may still be
// registered with; its 30 is the interval the run loop is asked for.
struct Fixture {
  int ticks = 0;
  FakeRunLoop hostLoop, vectorPath;
  RunLoopOwner hostWithLoop{&hostLoop}, hostWithout{nullptr};
  RunLoopOwner frame{&vectorPath}, frameWithout{nullptr};
  RunLoopTimer timer{[this] { ++ticks; }, 30};
};

TEST(RunLoopTimer, TheHostContextsRunLoopDrivesTheTickAndWinsOverTheFrames) {
  Fixture f;
  f.timer.useHostContext(&f.hostWithLoop);
  ASSERT_EQ(f.hostLoop.timers.size(), 1u);
  EXPECT_EQ(f.hostLoop.lastInterval, 30u);
  f.hostLoop.fire();
  EXPECT_EQ(f.ticks, 1);
  f.timer.attachFrame(&f.frame);
  EXPECT_TRUE(f.vectorPath.timers.empty());
  f.timer.detachFrame();
  EXPECT_EQ(f.hostLoop.timers.size(), 1u) << "the host's registration stays";
  f.timer.tickIfUndriven();
  EXPECT_EQ(f.ticks, 1) << "the run loop already ticks";
  f.timer.stop();
  EXPECT_TRUE(f.hostLoop.timers.empty());
  // Back to one: the timer has released every reference it took on the host's run loop.
  EXPECT_EQ(f.hostLoop.references, 1u);
}

TEST(RunLoopTimer, TheFramesRunLoopDrivesTheTickWhileTheEditorIsAttached) {
  Fixture f;
  f.timer.useHostContext(&f.hostWithout);
  EXPECT_FALSE(f.timer.driven());
  f.timer.attachFrame(&f.frame);
  ASSERT_EQ(f.vectorPath.timers.size(), 1u);
  f.vectorPath.fire();
  EXPECT_EQ(f.ticks, 1);
  f.timer.detachFrame();
  EXPECT_TRUE(f.vectorPath.timers.empty());
  EXPECT_EQ(f.vectorPath.references, 1u);
  f.timer.tickIfUndriven();
  // Once the frame's run loop is gone, nothing drives the timer, so tickIfUndriven runs the tick
  // itself.
  EXPECT_EQ(f.ticks, 2) << "without a run loop the caller runs the tick";
}

TEST(RunLoopTimer, AFrameWithoutARunLoopLeavesTheTickToTheCaller) {
  Fixture f;
  f.timer.attachFrame(&f.frameWithout);
  EXPECT_FALSE(f.timer.driven());
  f.timer.tickIfUndriven();
  EXPECT_EQ(f.ticks, 1);
}

TEST(RunLoopTimer, AHandlerTheRunLoopStillHoldsDoesNothingAfterTheTimerIsGone) {
  FakeRunLoop loop;
  RunLoopOwner host{&loop};
  int ticks = 0;
  Steinberg::Linux::ITimerHandler* kept = nullptr;
  {
    RunLoopTimer timer([&] { ++ticks; }, 30);
    timer.useHostContext(&host);
    kept = loop.timers.at(0);
    // The extra reference keeps the handler alive past the timer, so onTimer below runs after the
    // timer is destroyed and must not reach the callback.
    kept->addRef();  // a run loop that lets go late
  }
  kept->onTimer();
  EXPECT_EQ(ticks, 0);
  kept->release();
}

TEST(RunLoopTimer, ATickNeverRunsInsideItself) {
  int ticks = 0;
  RunLoopTimer* self = nullptr;
  RunLoopTimer timer(
      [&] {
        ++ticks;
        // Calling back in while a tick is running must not start a second tick, or this callback
        // would recurse without end.
        self->tickIfUndriven();
      },
      30);
  self = &timer;
  timer.tickIfUndriven();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
