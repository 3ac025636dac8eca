#pragma once
// Where the effect keeps its signal-processing data in the memory array (mem[] indices).
// Every buffer that an FFT built-in touches starts on a multiple of 65536 and stays inside
// that block. Elements from 1100000 up belong to the parameter table and the interface.

namespace linear_vxr {
namespace layout {

constexpr double kWork = 0x00000;          // spectrum of the current input window
constexpr double kLowResult = 0x10000;     // low-split convolution of the last window
constexpr double kHighResult = 0x20000;    // high-split convolution of the last window
constexpr double kLowSpectrum = 0x30000;   // low-split kernel spectrum
constexpr double kHighSpectrum = 0x40000;  // high-split kernel spectrum
constexpr double kDesign = 0x50000;        // kernel design buffer, 2 x M <= 65536
constexpr double kInputWindow = 0x60000;   // the last nfft input frames (L real, R imaginary)
constexpr double kScratchWindow = 0x80000;  // Blackman window too long for the cache
constexpr double kDryRing = 0xa0000;       // dry delay ring, L and R interleaved
constexpr double kTaps = 0xb0000;          // kernel taps while a kernel is designed
constexpr double kGainRings = 0xc0000;     // three gain delay lanes
constexpr int kGainLaneLength = 0x4000;
constexpr double kFilterBank = 0xd0000;    // the four-lane biquad groups (filter_bank.h)

// The per-band region: three values per entry (low, mid, high).
constexpr double kBandRegion = 1000000;
constexpr double kUpThresholdOffset = 0;
constexpr double kDownThresholdOffset = 3;
constexpr double kMakeupOffset = 6;
constexpr double kReleaseFactorOffset = 9;
constexpr double kReleaseFloorOffset = 12;
constexpr double kDetectorDelayOffset = 15;
constexpr double kReleaseRateOffset = 18;
constexpr double kGainDelayOffset = 21;
constexpr double kThresholdOffset = 30;
constexpr double kBypassUpOffset = 33;
constexpr double kBypassDownOffset = 36;
// The 23-value curve table the gain computer reads, relative to its start: +0 makeup,
// +3 band output gains, +11 upward knees, +14 downward knees, +17 upward slopes,
// +20 downward slopes.
constexpr double kMakeupNowOffset = 39;
constexpr double kBandGainOffset = 42;
constexpr double kUpKneeOffset = 50;
constexpr double kDownKneeOffset = 53;
constexpr double kUpSlopeOffset = 56;
constexpr double kDownSlopeOffset = 59;
constexpr int kCurveTableLength = 23;
constexpr double kOldCurvesOffset = 70;
constexpr double kHistoryOffset = 2000;
constexpr int kHistoryRows = 100, kHistoryRowLength = 6;  // three levels, three powers

// Blackman windows by tap count t = 2h + 1, each computed once: window t starts at
// kWindowCache + h * h (the odd counts below t fill exactly h * h elements); kWindowCacheReady
// + h is 1 once it is there. Counts up to kMaxCachedTaps end below the user names (7900000).
constexpr double kWindowCacheReady = 1995000;
constexpr double kWindowCache = 2000000;
constexpr int kMaxCachedTaps = 4855;

// The parameter table, indexed by slider number 1..31.
constexpr double kParamMin = 1100000;
constexpr double kParamMax = 1100040;
constexpr double kParamDefault = 1100080;
constexpr double kParamLog = 1100120;
constexpr double kParamStep = 1100160;
constexpr double kParamTouched = 1100200;
constexpr double kKnobCaptions = 1100250;
constexpr double kHelpEnglish = 1104000;
constexpr double kHelpRussian = 1104400;
constexpr double kLevelDisplay = 1105000;       // three displayed band levels (dB)
constexpr double kSignature = 1106000;          // this frame's screen signature, 47 values
constexpr double kSignaturePrevious = 1106100;  // the previous frame's
constexpr double kUserList = 1111000;           // the preset menu's used user presets (98)

// Preset records (32 values each: a used marker, then sliders 1..31).
constexpr double kFactoryRecords = 1102000;  // the 7 factory presets
constexpr double kFactoryStaging = 1102224;  // where @init builds one before it goes in place
constexpr double kFactoryNames = 1102500;    // their names' literal handles
constexpr double kSnapRecords = 1107000;     // 100 slots: A, B, then user presets 0..97
// Right after the slots: where the oldest saved form's shorter records wait while they are
// converted into the slots (240 values, zero otherwise).
constexpr double kLegacyRecords = 1110200;
// The user presets' names: 98 x 64 character codes, below the end of the memory array.
constexpr double kUserNames = 7900000;

}  // namespace layout
}  // namespace linear_vxr
