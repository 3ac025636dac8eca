// @gfx frames on one thread while another thread processes audio on the same program, the
// way the editor and the audio callback share it: host automation, playback starts (which
// run @init again and rewrite the version text the header draws), and drags, clicks and
// the wheel writing sliders and recalling factory presets from the interface. Meant for the
// ThreadSanitizer build, where any unguarded access between the two sides ends the test.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "effect/string_handles.h"
#include "tests/support/ui_harness.h"

namespace {

using testing_support::UiHarness;

TEST(UiThreads, FramesRunBesideAudioAutomationAndPlaybackStarts) {
  UiHarness ui;
  ui.frame();
  auto& p = ui.program;
  const double knobX = std::floor(p.columnX(0)), knobY = p.knob_y;
  const double splitX = p.bi_x0 + 10, splitY = p.splitHandleY(1) + 5;
  const double zoneX = p.bar_x0 + 3, zoneY = p.bandBarY(1) + 5;
  const double faderX = p.fout_x + p.fw / 2;
  const double nextPresetX = p.preset_x + p.preset_w - 4, pillY = p.pill_y + p.pill_h / 2;

  std::atomic<bool> started{false}, stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    constexpr int kFrames = 128;
    std::vector<double> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    const double* ins[2] = {inL.data(), inR.data()};
    double* outs[2] = {outL.data(), outR.data()};
    started = true;
    for (int block = 0; !stop.load() || block < 40; ++block) {
      for (int i = 0; i < kFrames; ++i) {
        inL[size_t(i)] = 0.3 * std::sin(0.01 * (block * kFrames + i) * (1 + block % 5));
        inR[size_t(i)] = -inL[size_t(i)];
      }
      // Host automation of sliders the interface also writes and draws.
      ui.instance.setSlider(4, (block % 13) - 6.0, true);
      ui.instance.setSlider(8, -(block % 17), true);
      ui.instance.setSlider(25, block % 9 == 0 ? 1 : 0, true);
      // Stop and start the transport now and then: each start runs @init again.
      if (block % 12 == 10) ui.instance.setTransport(120, false, 0, 0, 4, 4);
      if (block % 12 == 11) ui.instance.setTransport(120, true, 0, 0, 4, 4);
      ui.instance.runBlock(ins, 2, outs, 2, kFrames, nullptr, nullptr);
      blocks = block + 1;
    }
  });
  while (!started.load()) std::this_thread::yield();

  for (int round = 0; round < 6; ++round) {
    ui.pressAt(knobX, knobY);  // Depth
    ui.dragBy(0, -30);
    ui.release();
    ui.pressAt(splitX, splitY);  // the high split: the audio side redesigns its kernel
    ui.dragBy(0, round % 2 ? 20 : -20);
    ui.release();
    ui.clockSeconds += 1;
    ui.clickAt(zoneX, zoneY);        // a bypass switch
    ui.clickAt(nextPresetX, pillY);  // the next factory preset, from its record
    ui.moveTo(faderX, 200);
    ui.turnWheel(120);     // the Out fader the host automates too
    ui.clockSeconds += 1;  // a pause: the next frame is a full redraw
    ui.frame();
  }
  stop = true;
  audio.join();

  EXPECT_GE(blocks.load(), 40);
  for (int n = 1; n <= 31; ++n) {
    const double v = ui.slider(n);
    EXPECT_TRUE(std::isfinite(v)) << n;
  }
  EXPECT_GE(ui.slider(23), 1600);
  EXPECT_LE(ui.slider(23), 4000);
  EXPECT_EQ(ui.text(linear_vxr::str::kLoVer), "v1.8.1");
}

}  // namespace
