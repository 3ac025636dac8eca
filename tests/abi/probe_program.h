// A translated-effect stand-in that makes the shell's behaviour visible at the VST3 boundary:
// its outputs report slider values and section counts, and list sliders choose the latency
// and tail it publishes.
#pragma once
#include "jsfx/program.h"

namespace probe {

extern const jsfx::EffectDescriptor kDescriptor;

class Probe_Program : public jsfx::Program {
public:
    Probe_Program();
    void onInit() override;
    void onSlider() override;
    void onBlock() override;
    void onSample() override;
    void onGfx() override {}
    void onSerialize() override;
    void resetVariables() override;
    double* findVariable(const char* name) override;
    void enumerateVariables(void (*callback)(const char*, double*, void*), void* user) override;

    double blocks = 0, inits = 0, sliderRuns = 0;

private:
    void applySliders();
};

}  // namespace probe
