// A/B and factory presets recalled on the user-interface thread while the audio thread runs
// blocks and takes host automation on the same program: every slider moves whole (checked by
// the ThreadSanitizer build).

#include <atomic>
#include <thread>

#include "preset_fixture.h"

namespace effect_test {
namespace {

using PresetThreads = PresetsTest;

TEST_F(PresetThreads, RecallsBesideTheAudioThreadMoveSlidersWhole) {
  auto r = makeInstance();
  LinearVXR_Program& p = r->program;
  const Stereo in = noise(256, 0.3);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    for (int block = 0; !stop.load(); ++block) {
      r->instance.setSlider(1, block % 2 ? 20 : 40, true);  // host automation of Depth
      r->process(in, 128);
    }
  });
  for (int i = 0; i < 200; ++i) {
    p.selectAB(i % 2);
    if (i % 10 == 0) p.copyToOtherAB();
    if (i % 7 == 0) p.stepFactoryPreset(1);
  }
  stop = true;
  audio.join();
  for (const jsfx::SliderInfo& s : linear_vxr::kSliders) {
    const double v = p.sliderVariable(s.number);
    EXPECT_TRUE(v >= s.minimum && v <= s.maximum) << s.number << ": " << v;
  }
}

}  // namespace
}  // namespace effect_test
