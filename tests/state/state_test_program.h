#pragma once
// A tiny program for state and undo tests. It keeps a value only in its serialized state, so a
// stray @init (which resets it) shows as lost data; it records the ser_quick value each
// @serialize saw, and its sliders map 0..1 so that plain and normalized values coincide.

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "jsfx/builtins/core.h"
#include "jsfx/effect_instance.h"
#include "jsfx/program.h"

namespace state_test {

// Sliders 1, 2 and 5 (not 3 or 4), all 0..1; the program keeps no variables across @init.
inline const jsfx::SliderInfo kSliders[] = {
    {1, "", 0.25, 0.0, 1.0, 0.0, "", nullptr, "One", 0},
    {2, "", 0.5, 0.0, 1.0, 0.0, "", nullptr, "Two", 0},
    {5, "", 0.75, 0.0, 1.0, 0.0, "", nullptr, "Five", 0},
};
inline const jsfx::EffectDescriptor kDescriptor = {
    "State Test", 2, 2, 0, 0, 30, kSliders, 3, 0, "", 0x1000, 0, 0};
// The same effect, keeping its variables across @init.
inline const jsfx::EffectDescriptor kKeepingDescriptor = {
    "State Test", 2, 2, 0, 0, 30, kSliders, 3, 1, "", 0x1000, 0, 0};
// The record the tests' plug-in definition hands out.
inline const jsfx::EffectDescriptor* activeDescriptor = &kDescriptor;

class StateTest_Program : public jsfx::Program {
 public:
  explicit StateTest_Program(bool withQuickFlag = true)
      : Program(nullptr, 0, nullptr, 0, 0, 0x1000), withQuickFlag_(withQuickFlag) {}

  void onInit() override {
    inits += 1;
    kept = 0;
  }
  void onSlider() override { sliderRuns += 1; }
  void onBlock() override {}
  void onSample() override {}
  void onGfx() override {}
  void onSerialize() override {
    quickSeen = ser_quick;
    if (serializeHook) serializeHook();
    double zero = 0;
    jsfx::file_var(this, &zero, &kept);
    double filler = 0;
    for (double i = 0; i < padding; ++i) jsfx::file_var(this, &zero, &filler);
  }
  void afterStateRead() override {
    if (afterReadHook) afterReadHook();
  }
  // The counters survive a reset so that tests can count the sections that ran.
  void resetVariables() override { kept = ser_quick = 0; }
  double* findVariable(const char* name) override {
    if (withQuickFlag_ && std::strcmp(name, "ser_quick") == 0) return &ser_quick;
    if (std::strcmp(name, "kept") == 0) return &kept;
    return Program::findVariable(name);
  }
  void enumerateVariables(void (*callback)(const char*, double*, void*), void* user) override {
    callback("kept", &kept, user);
    if (withQuickFlag_) callback("ser_quick", &ser_quick, user);
  }

  double kept = 0, inits = 0, sliderRuns = 0, quickSeen = -1, ser_quick = 0;
  double padding = 0;  // extra floats in the serialized state
  // Called at the start of every @serialize (tests look at the shell's locks from there).
  static inline std::function<void()> serializeHook;
  // Called from afterStateRead, the work a state read leaves for after the instance lock.
  static inline std::function<void()> afterReadHook;

 private:
  bool withQuickFlag_;
};

// Records, while it lives, each @serialize as "read" and each afterStateRead as whether the
// instance lock was free then.
class StateReadSteps {
 public:
  explicit StateReadSteps(std::mutex& instanceLock) {
    StateTest_Program::serializeHook = [this] { steps.push_back("read"); };
    StateTest_Program::afterReadHook = [this, &instanceLock] {
      const bool free = instanceLock.try_lock();
      if (free) instanceLock.unlock();
      steps.push_back(free ? "after, unlocked" : "after, locked");
    };
  }
  ~StateReadSteps() {
    StateTest_Program::serializeHook = nullptr;
    StateTest_Program::afterReadHook = nullptr;
  }
  StateReadSteps(const StateReadSteps&) = delete;
  StateReadSteps& operator=(const StateReadSteps&) = delete;

  std::vector<std::string> steps;
};

// An initialised instance of the program, as the processor leaves it after set-up.
inline jsfx::EffectInstance makeInstance(bool withQuickFlag = true) {
  jsfx::EffectInstance instance(std::make_unique<StateTest_Program>(withQuickFlag), &kDescriptor);
  instance.init(false);
  return instance;
}

inline StateTest_Program& programOf(jsfx::EffectInstance& instance) {
  return static_cast<StateTest_Program&>(*instance.program);
}

}  // namespace state_test
