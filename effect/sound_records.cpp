// Making records and names read from outside sound.

#include "effect/sound_records.h"

#include <cmath>

#include "effect/preset_constants.h"
#include "effect/linear_vxr_program.h"

namespace linear_vxr {

// Entry 0 becomes 1 only when positive (NaN gives 0); each later entry is clamped as the slider
// numbered by its index.
void makeRecordSound(double* record) {
  record[0] = record[0] > 0 ? 1 : 0;
  for (int n = 1; n < presets::kRecordSize; ++n) record[n] = clampSliderValue(n, record[n]);
}

void makeNameSound(double* name) {
  bool ended = false;
  for (int i = 0; i < presets::kNameLength; ++i) {
    const double code = name[i];
    // The first code outside 1 to 255 (or NaN), or reaching kNameMaxBytes, zeroes every later
    // byte: 65, 0.5, 66 becomes 65, 0, 0.
    ended = ended || i >= presets::kNameMaxBytes || !(code >= 1 && code < 256);
    name[i] = ended ? 0 : std::floor(code);
  }
}

}  // namespace linear_vxr
