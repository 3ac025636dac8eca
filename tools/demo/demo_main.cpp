// Runs the demonstration program section by section through EffectInstance and prints what
// each step did: @init, @slider on a slider change, @block and @sample over a sine, and a
// round trip of the serialized state.

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "demo_program.h"
#include "jsfx/effect_instance.h"

int main() {
  jsfx::EffectInstance instance(std::make_unique<demo::DemoGain_Program>(), &demo::kDemoDescriptor);
  auto& program = static_cast<demo::DemoGain_Program&>(*instance.program);
  instance.setRate(48000.0, 256);
  instance.init(false);
  std::printf("@init ran %g time(s) at %g Hz, block %g\n", program.inits, program.srate,
              program.samplesblock);

  std::vector<double> l(256), r(256), outL(256), outR(256);
  const double* in[2] = {l.data(), r.data()};
  double* out[2] = {outL.data(), outR.data()};
  double phase = 0.0;
  for (int block = 0; block < 8; ++block) {
    if (block == 4) instance.setSlider(1, -6.0, true);
    for (size_t i = 0; i < l.size(); ++i, phase += 2 * M_PI * 440.0 / 48000.0)
      l[i] = r[i] = 0.5 * std::sin(phase);
    instance.runBlock(in, 2, out, 2, 256, nullptr, nullptr);
    double peak = 0;
    for (double v : outL) peak = std::fmax(peak, std::fabs(v));
    std::printf("block %d: slider1 %+5.1f dB, gain %.4f, output peak %.4f\n", block,
                program.slider1, program.gain_s, peak);
  }

  const std::string state = instance.saveSerializedState();
  program.peak = 0;
  instance.loadSerializedState(state);
  std::printf("serialized %zu bytes; peak restored as %.4f\n", state.size(), program.peak);
  return 0;
}
