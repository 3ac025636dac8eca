// Slider mapping: the processing values derived from the 31 sliders, and the parameter
// table in memory that the interface, presets and A/B slots use to clamp, step and reset.

#include <cmath>

#include "effect/linear_vxr_program.h"
#include "effect/memory_layout.h"
#include "jsfx/builtins/core.h"

using linear_vxr::clampTo;
using linear_vxr::finiteOrZero;
namespace layout = linear_vxr::layout;

// Every slider is read whole: the interface and the shell may write it meanwhile. The values
// are noted first, so that a slider written while they are derived counts as not yet seen.
void LinearVXR_Program::applySliders() {
  readSliders(lastAppliedSliders);
  lastAppliedSlidersValid = true;
  depth = finiteOrZero(jsfx::loadShared(slider1) / 100);
  // Limits: a NaN slider takes the lower bound.
  const double time = clampTo(jsfx::loadShared(slider2) / 100, 0, 1);
  time_u = finiteOrZero(jsfx::pow(u_max / u_min, time) * u_min);
  ing = finiteOrZero(jsfx::pow(10, jsfx::loadShared(slider3) / 20));
  outg = finiteOrZero(jsfx::pow(10, jsfx::loadShared(slider4) / 20));
  cell(thr + 0) = jsfx::loadShared(slider6);
  cell(thr + 1) = jsfx::loadShared(slider7);
  cell(thr + 2) = jsfx::loadShared(slider8);
  cell(glin + 0) = finiteOrZero(jsfx::pow(10, jsfx::loadShared(slider9) / 20));
  cell(glin + 1) = finiteOrZero(jsfx::pow(10, jsfx::loadShared(slider10) / 20));
  cell(glin + 2) = finiteOrZero(jsfx::pow(10, jsfx::loadShared(slider11) / 20));
  const double bypassUp[3] = {jsfx::loadShared(slider12), jsfx::loadShared(slider13),
                              jsfx::loadShared(slider14)};
  const double bypassDown[3] = {jsfx::loadShared(slider15), jsfx::loadShared(slider16),
                                jsfx::loadShared(slider17)};
  for (int b = 0; b < 3; ++b) {
    cell(byp_up + b) = bypassUp[b] >= 0.5 ? 1 : 0;
    cell(byp_dn + b) = bypassDown[b] >= 0.5 ? 1 : 0;
  }
  up_str = finiteOrZero(jsfx::loadShared(slider18) / 100);
  dn_str = finiteOrZero(jsfx::loadShared(slider19) / 100);
  auto_gain = jsfx::loadShared(slider20) >= 0.5 ? 1 : 0;
  mix_t = clampTo(jsfx::loadShared(slider30) / 100, 0, 1);
  on_t = jsfx::loadShared(slider31) >= 0.5 ? 1 : 0;
  const double makeupShare = depth * 1.4 - depth * 0.4 * depth;
  for (int b = 0; b < 3; ++b) {
    cell(mk_now + b) = finiteOrZero(makeupShare * cell(scr + mk + b));
    const double release = std::fmax(cell(scr + rel_fl + b), time_u * cell(scr + rel_k + b));
    cell(scr + fallb + b) = finiteOrZero(db10 / (release * srate));
  }
  want_split = jsfx::loadShared(slider5) >= 0.5 ? 1 : 0;
  updateSoloMute();
  updateBandCurves();
}

void LinearVXR_Program::readSliders(double* to) {
  for (int n = 1; n <= linear_vxr::kSliderCount; ++n) to[n - 1] = jsfx::loadShared(sliderVariable(n));
}

void LinearVXR_Program::defineParam(double n, double minimum, double maximum, double def,
                                    double logFlag, double step) {
  jsfx::storeSharedIfChanged(cell(pmin + n), minimum);
  jsfx::storeSharedIfChanged(cell(pmax + n), maximum);
  jsfx::storeSharedIfChanged(cell(pdef + n), def);
  jsfx::storeSharedIfChanged(cell(plog + n), logFlag);
  jsfx::storeSharedIfChanged(cell(pq + n), step);
}

double LinearVXR_Program::quantiseParam(double n, double v) {
  const double lo = cell(pmin + n), hi = cell(pmax + n), step = cell(pq + n);
  const double clamped = std::fmin(std::fmax(v, lo), hi);
  return std::floor(clamped / step + 0.5) * step;
}

double LinearVXR_Program::paramToNorm(double n, double v) {
  const double lo = cell(pmin + n);
  return (v - lo) / (cell(pmax + n) - lo);
}

double LinearVXR_Program::paramFromNorm(double n, double* t) {
  *t = std::fmin(std::fmax(*t, 0.0), 1.0);
  const double lo = cell(pmin + n);
  return lo + *t * (cell(pmax + n) - lo);
}

// The parameter table repeats the slider table, so both come from kSliders.
void LinearVXR_Program::initParamTable() {
  // The interface reads the table while @init may run again on the audio thread; the
  // values never change after the first run, so later runs only read them.
  jsfx::storeSharedIfChanged(pmin, layout::kParamMin);
  jsfx::storeSharedIfChanged(pmax, layout::kParamMax);
  jsfx::storeSharedIfChanged(pdef, layout::kParamDefault);
  jsfx::storeSharedIfChanged(plog, layout::kParamLog);
  jsfx::storeSharedIfChanged(pq, layout::kParamStep);
  jsfx::storeSharedIfChanged(touched, layout::kParamTouched);
  jsfx::storeSharedIfChanged(nparams, linear_vxr::kSliderCount);
  for (const jsfx::SliderInfo& s : linear_vxr::kSliders) {
    const double logFlag = (s.number == 22 || s.number == 23) ? 1 : 0;
    defineParam(s.number, s.minimum, s.maximum, s.defaultValue, logFlag, s.step);
  }
}
