// The probe program's sections and description. PROBE_INPUTS sets its input channel count.
#include "probe_program.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "jsfx/builtins/core.h"
#include "probe_cases.h"

#ifndef PROBE_INPUTS
#define PROBE_INPUTS 2
#endif

namespace probe {

namespace {

const jsfx::SliderInfo kSliders[] = {
    {kModeSlider, "", 0, 0, kModeCount - 1, 1, "", "Pass\tMute\tReport\tCounters\tSetup\tTransport", "Mode", 0},
    {kValueSlider, "", 0, -1000, 1000, 0, "", nullptr, "Value", 0},
    {kLatencySlider, "", 0, 0, kLatencyCaseCount - 1, 1, "", nullptr, "Latency case", 0},
    {kTailSlider, "", 0, 0, kTailCaseCount - 1, 1, "", nullptr, "Tail case", 0},
    {kNoInitSlider, "", 0, 0, 1, 1, "", "Off\tOn", "No init", 0},
};

int caseIndex(double slider, int count) {
    const int i = static_cast<int>(slider + 0.5);
    return i < 0 ? 0 : i >= count ? count - 1 : i;
}

// A test holds a state load open (the shell holds the instance lock meanwhile): while
// kHoldFdVariable names the read end of a pipe, reading a state waits for one byte from it.
void waitWhileHeld() {
    const char* fd = std::getenv(kHoldFdVariable);
    if (fd == nullptr) return;
    char byte = 0;
    while (::read(std::atoi(fd), &byte, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace

// Keeps its variables over re-initialisation, so the counters survive every @init.
const jsfx::EffectDescriptor kDescriptor = {
    "Probe", PROBE_INPUTS, 2, 0, 0, 30, kSliders, sizeof(kSliders) / sizeof(kSliders[0]), 1, "", 0x1000, 0, 0};

Probe_Program::Probe_Program() : Program(nullptr, 0, nullptr, 0, 0, 0x1000) {}

void Probe_Program::applySliders() {
    pdc_delay = kLatencyCases[caseIndex(slider3, kLatencyCaseCount)].pdcDelay;
    ext_tail_size = kTailCases[caseIndex(slider4, kTailCaseCount)].extTailSize;
    ext_noinit = slider5;
    ext_nodenorm = 1;  // pass the input through exactly
}

void Probe_Program::onInit() {
    inits += 1;
    applySliders();
}

void Probe_Program::onSlider() {
    sliderRuns += 1;
    applySliders();
}

void Probe_Program::onBlock() { blocks += 1; }

void Probe_Program::onSample() {
    switch (static_cast<int>(slider1 + 0.5)) {
        case kPass: break;
        case kMute: spl0 = spl1 = 0; break;
        case kReport: spl0 = slider2; spl1 = blocks * 1000 + sliderRuns; break;
        case kCounters: spl0 = inits; spl1 = sliderRuns; break;
        case kSetup: spl0 = srate; spl1 = samplesblock; break;
        case kTransport: spl0 = tempo; spl1 = beat_position; break;
        default: break;
    }
}

void Probe_Program::onSerialize() {
    if (serializeStream.writing == 0) waitWhileHeld();
    double zero = 0;
    jsfx::file_var(this, &zero, &inits);
    jsfx::file_var(this, &zero, &sliderRuns);
}

void Probe_Program::resetVariables() { blocks = inits = sliderRuns = 0; }

double* Probe_Program::findVariable(const char* name) {
    if (std::strcmp(name, "blocks") == 0) return &blocks;
    if (std::strcmp(name, "inits") == 0) return &inits;
    if (std::strcmp(name, "sliderRuns") == 0) return &sliderRuns;
    return Program::findVariable(name);
}

void Probe_Program::enumerateVariables(void (*callback)(const char*, double*, void*), void* user) {
    callback("blocks", &blocks, user);
    callback("inits", &inits, user);
    callback("sliderRuns", &sliderRuns, user);
}

}  // namespace probe
