// The built-in signal rendered when no input file is given.
#pragma once
#include "audio_file.h"

namespace render {

// Stereo, deterministic: quiet tones, loud tones, a sweep and decaying clicks in four equal
// parts, so a dynamics effect has soft passages to lift and loud ones to press.
Audio makeTestSignal(double rate, double seconds);

}  // namespace render
