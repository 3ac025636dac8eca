#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: the plain build, the AddressSanitizer +
# UndefinedBehaviorSanitizer build, the ThreadSanitizer build, then a short run of each fuzzer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"

run_suite() {
  local flavour=$1
  echo "== $flavour build"
  bash "$here/tools/build.sh" "$flavour"
  echo "== $flavour tests"
  (cd "$here/build/$flavour" && ctest --output-on-failure -j "$(nproc)")
}

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
suites=${JSFX_TEST_SUITES:-"plain asan tsan"}
for s in $suites; do run_suite "$s"; done

if [ -x "$here/fuzz/run.sh" ] && [ "${JSFX_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzzers"
  bash "$here/tools/build.sh" fuzz
  bash "$here/fuzz/run.sh" "$here/build/fuzz" "${JSFX_FUZZ_SECONDS:-20}"
fi
echo "all suites passed"
