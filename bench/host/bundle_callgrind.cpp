// Streams noise through the built bundle for an instruction count under callgrind (see
// callgrind.sh): the first second warms up uncounted and unautomated (the loudness estimate
// then holds a full history), then only the plug-in's own process calls are counted.
// Usage: bundle_callgrind RATE BLOCK SECONDS POINTS [CLEAN_XOV [STREAM]]
//   POINTS: Low Split points per block (0 steady); CLEAN_XOV 1 for the "OLD" split kind;
//   STREAM 1: the outputs advance through a recording as the inputs do (for cache counts with
//   valgrind --tool=cachegrind).

#include <cstdio>
#include <cstdlib>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#endif

#include "bundle_stream.h"

int main(int argc, char** argv) {
  const double rate = argc > 1 ? std::atof(argv[1]) : 48000;
  const int block = argc > 2 ? std::atoi(argv[2]) : 128;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 2;
  const int points = argc > 4 ? std::atoi(argv[4]) : 0;
  const bool cleanXov = argc > 5 && std::atoi(argv[5]) != 0;
  const bool streamOutputs = argc > 6 && std::atoi(argv[6]) != 0;
  bundle_bench::BundleStream stream(rate, block, seconds + bundle_bench::kWarmUpSeconds,
                                    Steinberg::Vst::kSample32, streamOutputs);
  if (!stream.ok()) {
    std::fprintf(stderr, "bundle_callgrind: %s\n", stream.error().c_str());
    return 1;
  }
  if (cleanXov) stream.queueParameter(bundle_bench::kCleanXovId, 1);
  const size_t warmUp = stream.warmUpBlocks();
  stream.run(0, warmUp, 0);
  CALLGRIND_ZERO_STATS;
  stream.run(warmUp, stream.blocks() - warmUp, points);
  std::printf("frames %zu\nlatency %u\n", (stream.blocks() - warmUp) * size_t(block),
              unsigned(stream.latency()));
  return 0;
}
