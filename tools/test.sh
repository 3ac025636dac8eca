#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: the plain build, the AddressSanitizer +
# UndefinedBehaviorSanitizer build, the ThreadSanitizer build, then a short run of each fuzzer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"

passed=0
failed=0
run_suite() {
  local flavour=$1 log
  echo "== $flavour build ($(date +%T))"
  bash "$here/tools/build.sh" "$flavour"
  echo "== $flavour tests ($(date +%T))"
  log=$(mktemp)
  local status=0
  (cd "$here/build/$flavour" && ctest --output-on-failure -j "${JSFX_JOBS:-$(nproc)}") | tee "$log" || status=$?
  # ctest's summary: "N% tests passed, F tests failed out of T"
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  rm -f "$log"
  passed=$((passed + ${total:-0} - ${bad:-0}))
  failed=$((failed + ${bad:-0}))
  if [ "$status" -ne 0 ]; then
    echo "$passed passed, $failed failed ($(date +%T))"
    exit "$status"
  fi
}

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
suites=${JSFX_TEST_SUITES:-"plain asan tsan"}
for s in $suites; do run_suite "$s"; done

if [ -x "$here/fuzz/run.sh" ] && [ "${JSFX_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzzers ($(date +%T))"
  bash "$here/tools/build.sh" fuzz
  bash "$here/fuzz/run.sh" "$here/build/fuzz" "${JSFX_FUZZ_SECONDS:-20}"
fi
echo "$passed passed, $failed failed ($(date +%T))"
