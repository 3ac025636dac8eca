#!/usr/bin/env bash
# Runs every built fuzzer for a bounded time, as many at once as there are cores (each one
# process on one core): run.sh BUILD_DIR SECONDS_EACH. Fails when any fuzzer found a fault.
set -euo pipefail
build=${1:?build dir}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
parallel=${JSFX_JOBS:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

fuzz_one() {
  local bin=$1 name=$2
  local corpus="$build/fuzz/corpus-$name" seeds="$here/seeds/${name%_fuzz}"
  mkdir -p "$corpus"
  local args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  local status=0
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    "${args[@]}" >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
}

shopt -s nullglob
names=()
for bin in "$build"/fuzz/*_fuzz; do
  [ -f "$bin" ] && [ -x "$bin" ] || continue  # the corpus folders end in _fuzz too
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  name=$(basename "$bin")
  names+=("$name")
  fuzz_one "$bin" "$name" &
done
wait

failed=0
for name in "${names[@]}"; do
  echo "-- $name for ${seconds}s"
  status=$(cat "$logs/$name.status")
  if [ "$status" -ne 0 ]; then
    failed=1
    tail -n 60 "$logs/$name.log"  # the fault, its stack and the input it was found with
  else
    tail -n 3 "$logs/$name.log"
  fi
done
exit "$failed"
