/*
 * Subclasses jsfx::Program with the two literals and two named strings below and a third string
 * count of 3, over a memory of 4096 cells by default. Each section hook except @sample appends one
 * letter to sections, so a test can compare the order of calls as a string such as "RIS". @sample
 * only counts calls, so that running samples never grows the log. The sample and serialize hooks,
 * when set, run inside their sections. findVariable answers "own" before deferring to Program, and
 * resetVariables clears own and the init count.
 */
#pragma once
// A translated program for runtime tests: it records which section ran, in order, and lets a
// test plug in what @sample and @serialize do.

#include <cstring>
#include <functional>
#include <string>

#include "jsfx/builtins/core.h"
#include "jsfx/program.h"

namespace testing_support {

// Sliders 1 and 3, with defaults 0.5 and -6.
inline const jsfx::SliderInfo kTestSliders[] = {
    {1, "", 0.5, 0.0, 1.0, 0.01, "", nullptr, "One", 1},
    {3, "", -6.0, -24.0, 0.0, 0.1, "", nullptr, "Three (dB)", 1},
};

inline jsfx::EffectDescriptor testDescriptor(int inputs = 2, int outputs = 2, uint8_t keep = 0) {
  return {"Test", inputs, outputs, 0, 0, 30, kTestSliders, 2, keep, "RuntimeTest", 0, 0, 0};
}

inline const jsfx::StringLiteral kTestLiterals[] = {{"hello", 5}, {"a\0b", 3}};
inline const char* const kTestNamedStrings[] = {"#name", "#other"};

class TestProgram : public jsfx::Program {
 public:
  explicit TestProgram(uint32_t ramSize = 4096)
      : Program(kTestLiterals, 2, kTestNamedStrings, 2, 3, ramSize) {
    sections.reserve(1 << 16);  // so that logging never allocates inside a measured block
  }

  void onInit() override { log("I"); ++inits; }
  void onSlider() override { log("S"); }
  void onBlock() override { log("B"); }
  // Counts calls rather than logging them, so per-sample calls never append to sections.
  void onSample() override {
    ++samples;
    if (sample) sample(*this);
  }
  void onGfx() override { log("G"); }
  void onSerialize() override {
    log("Z");
    if (serialize) serialize(*this);
  }
  // Logs "R" and clears own and inits, so inits counts only @init runs since the last reset.
  void resetVariables() override {
    log("R");
    own = 0;
    inits = 0;
  }
  double* findVariable(const char* name) override {
    if (std::strcmp(name, "own") == 0) return &own;
    return Program::findVariable(name);
  }
  void enumerateVariables(void (*callback)(const char*, double*, void*), void* user) override {
    callback("own", &own, user);
  }

  void log(const char* s) { sections += s; }

  std::string sections;
  std::function<void(TestProgram&)> sample;
  std::function<void(TestProgram&)> serialize;
  double own = 0;
  int inits = 0;
  long samples = 0;
};

}  // namespace testing_support
