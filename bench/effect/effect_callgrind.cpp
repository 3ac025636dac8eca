// Runs the compressor over stereo noise for an instruction count under callgrind; only
// processLoop is measured (callgrind.sh passes --toggle-collect for it).
// Usage: effect_callgrind RATE SECONDS AUTOMATION (0 steady, 1 Low Split, 2 High Split)

#include <cstdio>
#include <cstdlib>

#include "effect_stream.h"

// Kept out of line so that callgrind can collect exactly this function.
__attribute__((noinline)) void processLoop(effect_bench::EffectStream& stream, int automation) {
  stream.processAll(automation);
}

int main(int argc, char** argv) {
  const double rate = argc > 1 ? std::atof(argv[1]) : 48000;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 2;
  const int automation = argc > 3 ? std::atoi(argv[3]) : 0;
  effect_bench::EffectStream stream(rate, seconds);
  processLoop(stream, automation);
  std::printf("frames %zu\n", stream.frames);
  return 0;
}
