#!/usr/bin/env bash
# Runs every built fuzzer for a bounded time: run.sh BUILD_DIR SECONDS_EACH.
set -euo pipefail
build=${1:?build dir}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
for bin in "$build"/fuzz/*_fuzz; do
  [ -f "$bin" ] && [ -x "$bin" ] || continue  # the corpus folders end in _fuzz too
  name=$(basename "$bin")
  corpus="$build/fuzz/corpus-$name"
  mkdir -p "$corpus"
  seeds="$here/seeds/${name%_fuzz}"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "-- $name for ${seconds}s"
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "${args[@]}" 2>&1 | tail -n 3
done
