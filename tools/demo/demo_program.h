#pragma once
// A small translated program: a gain with a one-pole smoother and a peak meter, enough to
// show every audio section and the serialized state running through EffectInstance.

#include "jsfx/builtins/core.h"
#include "jsfx/program.h"

namespace demo {

extern const jsfx::EffectDescriptor kDemoDescriptor;

class DemoGain_Program : public jsfx::Program {
 public:
  DemoGain_Program();
  void onInit() override;
  void onSlider() override;
  void onBlock() override;
  void onSample() override;
  void onGfx() override {}
  void onSerialize() override;
  void resetVariables() override;
  double* findVariable(const char* name) override;
  void enumerateVariables(void (*callback)(const char*, double*, void*), void* user) override;

  // The program's own variables, in name order.
  double coef = 0, gain = 0, gain_s = 0, inits = 0, peak = 0;
};

}  // namespace demo
