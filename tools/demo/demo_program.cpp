// The demonstration program's sections.

#include "demo_program.h"

#include <cmath>
#include <cstring>

namespace demo {

static const jsfx::SliderInfo kSliders[] = {
    {1, "", 0.0, -24.0, 24.0, 0.1, "", nullptr, "Gain (dB)", 1},
};

const jsfx::EffectDescriptor kDemoDescriptor = {
    "Demo Gain", 2, 2, 0, 0, 30, kSliders, 1, 1, "DemoGain", 0x10000, 0, 0};

DemoGain_Program::DemoGain_Program() : Program(nullptr, 0, nullptr, 0, 0, 0x10000) {}

void DemoGain_Program::onInit() {
  inits += 1;
  // Coefficient for a 10 ms time constant: at 48000 Hz, exp(-1/480) ≈ 0.99792, so each sample
  // moves gain_s about 0.2% of the way to gain.
  coef = std::exp(-1.0 / (0.01 * srate));
  peak = 0;
}

// dB to linear: -6 dB gives 10^(-0.3) ≈ 0.5012, and 0 dB gives 1.
void DemoGain_Program::onSlider() { gain = jsfx::pow(10.0, slider1 / 20.0); }

void DemoGain_Program::onBlock() {}

void DemoGain_Program::onSample() {
  // One-pole smoother: gain_s approaches gain geometrically, so a slider jump becomes a short ramp
  // in the samples.
  gain_s = gain + coef * (gain_s - gain);
  spl0 *= gain_s;
  spl1 *= gain_s;
  // Peak of both channels after the gain, held until @init or a reset clears it.
  peak = std::fmax(peak, std::fmax(std::fabs(spl0), std::fabs(spl1)));
}

// The state is peak and then inits, in that order. demo_main sets peak to 0 before loading and
// prints what the state restores.
void DemoGain_Program::onSerialize() {
  double zero = 0;
  jsfx::file_var(this, &zero, &peak);
  jsfx::file_var(this, &zero, &inits);
}

void DemoGain_Program::resetVariables() { coef = gain = gain_s = inits = peak = 0; }

struct Named {
  const char* name;
  double DemoGain_Program::*member;
};
// Listed in name order, as in the header's declaration.
static const Named kVariables[] = {{"coef", &DemoGain_Program::coef},
                                   {"gain", &DemoGain_Program::gain},
                                   {"gain_s", &DemoGain_Program::gain_s},
                                   {"inits", &DemoGain_Program::inits},
                                   {"peak", &DemoGain_Program::peak}};

// The program's own names are looked up first; any other name falls through to the base class.
double* DemoGain_Program::findVariable(const char* name) {
  for (const Named& v : kVariables)
    if (std::strcmp(v.name, name) == 0) return &(this->*v.member);
  return Program::findVariable(name);
}

void DemoGain_Program::enumerateVariables(void (*callback)(const char*, double*, void*),
                                          void* user) {
  // Only the five own variables are passed to the callback.
  for (const Named& v : kVariables) callback(v.name, &(this->*v.member), user);
}

}  // namespace demo
