// @init and @slider: memory layout, sizes and latency from the sample rate, the band
// constants, the detector and loudness filters, the kernels and the tables the interface
// reads.

#include <cmath>

#include "effect/help_index.h"
#include "effect/linear_vxr_program.h"
#include "effect/memory_layout.h"
#include "effect/signal_sizes.h"
#include "effect/string_handles.h"
#include "jsfx/string_edit.h"

using linear_vxr::clampTo;
using linear_vxr::finiteOrZero;
namespace help = linear_vxr::help;
namespace layout = linear_vxr::layout;
namespace str = linear_vxr::str;

namespace {

// Per-band constants, low / mid / high, at their offsets from scr.
struct BandConstants {
  double offset;
  double values[3];
};
constexpr BandConstants kBandConstants[] = {
    {layout::kUpThresholdOffset, {-23.6, -24.4, -23.5}},
    {layout::kDownThresholdOffset, {-16.6, -12.8, -18.2}},
    {layout::kMakeupOffset, {14, 9.3, 14}},
    {layout::kReleaseFactorOffset, {0.577, 0.582, 0.273}},
    {layout::kReleaseFloorOffset, {0.0131, 0.0133, 0.0096}},
    {layout::kDetectorDelayOffset, {250, 11, 1}},
};

}  // namespace

void LinearVXR_Program::sectionInit() {
  // The next @block starts from what this one sets.
  lastBlockInputsValid = lastAppliedSlidersValid = false;
  // Regions and conversion constants.
  zb = layout::kWork;
  y1 = layout::kLowResult;
  y2 = layout::kHighResult;
  h1s = layout::kLowSpectrum;
  h2s = layout::kHighSpectrum;
  des = layout::kDesign;
  xh = layout::kInputWindow;
  xdl = layout::kDryRing;
  kt = layout::kTaps;
  gdl = layout::kGainRings;
  ln10_20 = 0.11512925464970229;
  db10 = 4.3429448190325175;
  tiny = 1e-30;
  // Read by the interface on its own thread: these, the band constants and the interface's
  // tables keep their values from the first run on, so a later run only reads them.
  jsfx::storeSharedIfChanged(scr, layout::kBandRegion);
  jsfx::storeSharedIfChanged(up_t, layout::kUpThresholdOffset);
  jsfx::storeSharedIfChanged(dn_t, layout::kDownThresholdOffset);
  mk = layout::kMakeupOffset;
  rel_k = layout::kReleaseFactorOffset;
  rel_fl = layout::kReleaseFloorOffset;
  sc_d = layout::kDetectorDelayOffset;
  fallb = layout::kReleaseRateOffset;
  sdly = layout::kGainDelayOffset;
  f_low = clampTo(jsfx::loadShared(slider22), 60, 130);
  f_high = clampTo(jsfx::loadShared(slider23), 1600, 4000);

  // Band constants and the gain computer's fixed values.
  for (const BandConstants& c : kBandConstants)
    for (int b = 0; b < 3; ++b)
      jsfx::storeSharedIfChanged(cell(scr + c.offset + b), c.values[b]);
  max_boost = 36;
  up_slope = 1.5;
  jsfx::storeSharedIfChanged(depth_shift, 3.4);
  rel_t0 = 0.444;
  u_max = 0.556;
  {
    const double r0 = cell(scr + rel_fl) / cell(scr + rel_k);
    const double r1 = cell(scr + rel_fl + 1) / cell(scr + rel_k + 1);
    const double r2 = cell(scr + rel_fl + 2) / cell(scr + rel_k + 2);
    u_min = std::fmin(std::fmin(r1, r0), r2);
  }
  arms = finiteOrZero(1 - std::exp(-1 / (srate * 0.0098)));

  // Sizes from the sample rate.
  const linear_vxr::SignalSizes sizes = linear_vxr::signalSizesAt(srate);
  rate_mul = sizes.rateMultiple;
  blk = sizes.block;
  half = sizes.half;
  dlat = sizes.latency;
  nfft = sizes.fftSize;
  invn = 1 / nfft;
  dlen = sizes.delayLength;

  // Gain delays, detector split and loudness weighting.
  updateGainDelays();
  q1 = 0.541196100146197;
  q2 = 1.306562964876377;
  designDetectorSplit();
  for (Biquad* o : {&lpa_l, &lpb_l, &lpa_r, &lpb_r, &hpa_l, &hpb_l, &hpa_r, &hpb_r, &mla_l, &mlb_l,
                    &mla_r, &mlb_r, &tha_l, &thb_l, &tha_r, &thb_r})
    biquadReset(*o);
  ks_q = 0.7071752369554196;
  ks_g = 3.999843853973347;
  kh_f = 38.13547087602444;
  kh_q = 0.5003270373238773;
  ks_f = 1681.974450955533;
  for (Biquad* o : {&kis_l, &kis_r, &kos_l, &kos_r}) designHighShelf(*o, ks_f, ks_g, ks_q);
  for (Biquad* o : {&kih_l, &kih_r, &koh_l, &koh_r}) designHighpass(*o, kh_f, kh_q);
  for (Biquad* o : {&kis_l, &kis_r, &kos_l, &kos_r, &kih_l, &kih_r, &koh_l, &koh_r})
    biquadReset(*o);
  packFilterBank();

  // Smoothing constants; the output stage starts at its targets.
  sm_a = finiteOrZero(1 - std::exp(-1 / (srate * 0.005)));
  mix_a = finiteOrZero(1 - std::exp(-1 / (srate * 0.01)));
  mix_g = clampTo(jsfx::loadShared(slider30) / 100, 0, 1);
  on_g = jsfx::loadShared(slider31) >= 0.5 ? 1 : 0;

  // Loudness constants and the curve table indices.
  initLoudness();
  cv_tu = scr + layout::kUpKneeOffset;
  cv_td = scr + layout::kDownKneeOffset;
  cv_uk = scr + layout::kUpSlopeOffset;
  cv_dk = scr + layout::kDownSlopeOffset;
  ag_oldc = scr + layout::kOldCurvesOffset;
  ag_hist = scr + layout::kHistoryOffset;

  // Silent buffers and rings.
  clearSignalBuffers();
  choosePartitionedSplit();
  pos = xw = gw = 0;
  ag_fi = ag_fo = ag_cnt = 0;

  // The loudness estimate carries over or starts anew.
  keepOrResetLoudness();

  // Band levels survive an @init at an unchanged rate.
  s0 = s1 = s2 = 0;
  if (!linear_vxr::nearlyEqual(det_sr, srate)) {
    for (double* level : {&e0, &e1, &e2}) jsfx::storeShared(*level, -50);
    det_sr = srate;
  }

  // Silence detection and solo/mute, starting at their targets.
  sil_lvl = 1e-6;
  sil_n = std::floor(srate * 0.001 + 0.5);
  sil_cnt = 0;
  updateSoloMute();
  sm0 = smt0;
  sm1 = smt1;
  sm2 = smt2;

  // Indices of the slider-derived band values.
  thr = scr + layout::kThresholdOffset;
  byp_dn = scr + layout::kBypassDownOffset;
  byp_up = scr + layout::kBypassUpOffset;
  mk_now = scr + layout::kMakeupNowOffset;
  glin = scr + layout::kBandGainOffset;

  // The linear-phase kernels of the split kind that slider 5 asks for.
  designCrossover(jsfx::loadShared(slider5) >= 0.5 ? 1 : 0);

  // Tables of the interface and the saved settings; the preset records after the
  // parameter table, whose defaults they start from.
  initParamTable();
  initInterfaceTables();
  // The interface's regions before the preset tables: the first run's start values of the
  // interface (initFirstRun) write into them.
  initInterfaceRegions();
  initPresetTables();
  // Asks the runtime for a frame buffer at the display's scale; the runtime writes the
  // scale it uses here every frame.
  jsfx::storeShared(gfx_ext_retina, 1);

  // Last, everything the sliders decide, from the tables above.
  applySliders();
}

void LinearVXR_Program::clearSignalBuffers() {
  const int32_t complexLength = linear_vxr::loopCount(2 * nfft);
  for (double start : {xh, y1, y2})
    for (int32_t i = 0; i < complexLength; ++i) cell(start + i) = 0;
  yofs = 2 * (nfft - blk);
  const int32_t dryLength = linear_vxr::loopCount(2 * dlen);
  for (int32_t i = 0; i < dryLength; ++i) cell(xdl + i) = 0;
  for (int32_t i = 0; i < 3 * layout::kGainLaneLength; ++i) cell(gdl + i) = 0;
}

void LinearVXR_Program::initInterfaceTables() {
  // @init also runs on the audio thread at a playback start, while the interface draws these
  // strings: they are replaced through the runtime's string access, which never allocates
  // under the string lock.
  const std::string& version = literals[str::kLitVersion];
  const std::string& folder = literals[str::kLitTitle];
  jsfx::storeString(this, str::kLoVer, version.data(), version.size());
  jsfx::storeString(this, str::named(str::k_ub_folder), folder.data(), folder.size());
  jsfx::storeSharedIfChanged(tip_e, layout::kHelpEnglish);
  jsfx::storeSharedIfChanged(tip_r, layout::kHelpRussian);
  for (int j = 0; j < help::kIndexCount; ++j) {
    const int index = help::kIndicesInLiteralOrder[j];
    jsfx::storeSharedIfChanged(cell(tip_e + index), str::literal(help::kFirstTextLiteral + 2 * j));
    jsfx::storeSharedIfChanged(cell(tip_r + index),
                               str::literal(help::kFirstTextLiteral + 2 * j + 1));
  }
  jsfx::storeSharedIfChanged(kn_lb, layout::kKnobCaptions);
  for (int i = 0; i < 5; ++i)
    jsfx::storeSharedIfChanged(cell(kn_lb + i), str::literal(str::kLitKnobCaptions + i));
}

linear_vxr::SignalSizes linear_vxr::signalSizesAt(double srate) {
  SignalSizes s;
  s.rateMultiple = std::fmax(1, std::floor(srate / 48000 + 0.5));
  s.block = 128 * s.rateMultiple;
  s.half = std::floor(srate * 0.015 + 0.5);
  s.latency = s.block + s.half;
  s.fftSize = std::pow(2, std::ceil(std::log(2 * s.half + s.block) / 0.6931471805599453));
  s.delayLength = s.latency + 1;
  return s;
}

void LinearVXR_Program::sectionSlider() {
  applySliders();
  pdc_delay = dlat;
  pdc_top_ch = 2;
  pdc_bot_ch = 0;
}
