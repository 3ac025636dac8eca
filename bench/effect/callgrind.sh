#!/bin/sh
# Instructions per stereo frame of the compressor's processing loop, counted by callgrind,
# and where they go (per function). Usage: bench/effect/callgrind.sh [build dir] [rate]
# [seconds] [automation: 0 steady, 1 Low Split, 2 High Split]
set -e
build=${1:-build/plain}
rate=${2:-48000}
seconds=${3:-2}
automate=${4:-0}
out=$(mktemp /tmp/effect-callgrind.XXXXXX)
valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
  --toggle-collect='processLoop*' "$build/bench/effect/effect_callgrind" "$rate" "$seconds" \
  "$automate" 2>/dev/null | tee "$out.log"
frames=$(sed -n 's/^frames //p' "$out.log")
total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
echo "rate $rate Hz, automated $automate: $total instructions, $frames frames"
echo "instructions per stereo frame: $(awk -v t="$total" -v f="$frames" 'BEGIN {printf "%.1f", t / f}')"
callgrind_annotate --inclusive=no "$out" 2>/dev/null | sed -n '/file:function/,$p' | head -25
rm -f "$out" "$out.log"
