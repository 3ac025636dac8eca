#pragma once
// The help line's index numbers: one per element of the interface that the footer explains,
// and the order in which their English and Russian texts stand in the literal table.

namespace linear_vxr {
namespace help {

// Indices of the help tables tip_e / tip_r. The large knobs' indices are their slider
// numbers (knobSlider), so a knob's index needs no table of its own.
enum Index : int {
  kIntroduction = 0,
  kDepth = 1,
  kTime = 2,
  kIn = 3,
  kOut = 4,
  kNewOld = 5,
  kThreshold = 6,
  kGainKnob = 9,
  kGreenZone = 12,
  kRedZone = 15,
  kUpward = 18,
  kDownward = 19,
  kAuto = 20,
  kSplit = 22,
  kSolo = 24,
  kMute = 27,
  kMix = 30,
  kOn = 31,
  kBands = 120,
  kAB = 130,
  kCopy = 131,
  kPresets = 132,
  kSave = 133,
  kThemes = 134,
  kHelpButton = 135,
  kName = 137,
};

// Literal kFirstTextLiteral + 2 j is the English text of index kIndicesInLiteralOrder[j],
// the literal after it the Russian one.
constexpr int kFirstTextLiteral = 8;
constexpr int kIndexCount = 26;
constexpr Index kIndicesInLiteralOrder[kIndexCount] = {
    kIntroduction, kDepth,     kTime,    kIn,         kOut,      kNewOld, kThreshold,
    kGainKnob,     kGreenZone, kRedZone, kUpward,     kDownward, kAuto,   kSplit,
    kSolo,         kMute,      kMix,     kOn,         kBands,    kAB,     kCopy,
    kPresets,      kSave,      kThemes,  kHelpButton, kName};

}  // namespace help
}  // namespace linear_vxr
