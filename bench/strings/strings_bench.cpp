// Costs of the formatting engine and the wildcard matcher: the effect's everyday interface
// texts, and hostile inputs whose work must stay bounded (huge widths and precisions, patterns
// that make a backtracking search explode).

#include <benchmark/benchmark.h>

#include <string>

#include "jsfx/builtins/format.h"
#include "jsfx/builtins/strings.h"
#include "jsfx/builtins/wildcard.h"
#include "jsfx/program.h"
#include "tests/support/bare_program.h"

namespace {

// Each benchmark builds a BenchProgram, which is a BareProgram with a default constructor, and
// times one call. formatOnce passes one value through jsfx::formatString by pointer,
// BM_SprintfBuiltin calls the sprintf builtin with its arguments as doubles, and the match
// benchmarks give jsfx::wildcardMatch begin and end pointers into std::string data, so no
// terminator is needed.
class BenchProgram : public testing_support::BareProgram {
 public:
  BenchProgram() = default;
};

// The StringAccess is made inside the loop, so its cost is timed with each format call. `out` is
// reused on every call, and `refs` holds the single value pointer that the count 1 announces.
void formatOnce(benchmark::State& state, const char* format, double value) {
  BenchProgram program;
  std::string out;
  double v = value;
  double* refs[] = {&v};
  for (auto _ : state) {
    jsfx::StringAccess access(&program);
    benchmark::DoNotOptimize(jsfx::formatString(&program, format, nullptr, &out, 1, refs));
  }
}

void BM_FormatSliderText(benchmark::State& state) { formatOnce(state, "%.1f dB", -12.25); }
void BM_FormatHugeWidth(benchmark::State& state) { formatOnce(state, "%999999999d", 5); }
// Whether this and the huge-width case stay bounded shows only in the times they report.
void BM_FormatHugePrecision(benchmark::State& state) {
  formatOnce(state, "%.999999999f", 1.0 / 3);
}

// The format string is written under a StringAccess that ends before the loop. Among the three
// double arguments, format = 2 is the index of that string and value 3.5 is the number it formats.
void BM_SprintfBuiltin(benchmark::State& state) {
  BenchProgram program;
  {
    jsfx::StringAccess access(&program);
    *program.writableString(2) = "Gain %+.2f dB";
  }
  double dest = 1, format = 2, value = 3.5;
  double* refs[] = {&dest, &format, &value};
  for (auto _ : state) benchmark::DoNotOptimize(jsfx::sprintf(&program, 3, refs));
}

void BM_MatchPrefix(benchmark::State& state) {
  const std::string pattern = "preset*", text = "preset name 12";
  for (auto _ : state)
    benchmark::DoNotOptimize(jsfx::wildcardMatch(pattern.data(), pattern.data() + pattern.size(),
                                                 text.data(), text.data() + text.size(), true));
}

// 40 stars against n bytes: exponential for a backtracking search, n * 80 steps here.
void BM_MatchHostile(benchmark::State& state) {
  // The pattern is "*a" forty times, then "b". An all-'a' text therefore never matches, which
  // forces the whole search.
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  pattern += "b";
  const std::string text(size_t(state.range(0)), 'a');
  for (auto _ : state)
    benchmark::DoNotOptimize(jsfx::wildcardMatch(pattern.data(), pattern.data() + pattern.size(),
                                                 text.data(), text.data() + text.size(), false));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_FormatSliderText);
BENCHMARK(BM_FormatHugeWidth);
BENCHMARK(BM_FormatHugePrecision);
BENCHMARK(BM_SprintfBuiltin);
BENCHMARK(BM_MatchPrefix);
// Google Benchmark's default multiplier of 8 gives n = 64, 512, 4096 and 16384. A linear fit of
// the times against n follows the claim of n * 80 steps.
BENCHMARK(BM_MatchHostile)->Range(64, 16384)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
