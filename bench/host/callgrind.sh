#!/bin/sh
# Instructions per stereo frame of the built bundle's process calls (32-bit, through host/ as a
# DAW calls them), counted by callgrind after a warm-up.
#   bench/host/callgrind.sh [build dir]                 the table: 44.1/48/96/192 kHz x
#                                                       32/128/1024-frame blocks, Low Split
#                                                       automated at 128-frame blocks, and 1,
#                                                       16 and 128 Low Split points per block
#                                                       with Clean XOV on
#   bench/host/callgrind.sh BUILD RATE BLOCK [SECONDS] [POINTS] [CLEAN_XOV]
#                                                       one run, with its profile
set -e
build=${1:-build/plain}
tool="$build/bench/host/bundle_callgrind"

count() {  # rate block seconds points [clean_xov] -> instructions per frame
  out=$(mktemp /tmp/bundle-callgrind.XXXXXX)
  valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
    --toggle-collect='jsfx::vst3::Processor::process(*' "$tool" "$1" "$2" "$3" "$4" "${5:-0}" \
    >"$out.log" 2>/dev/null
  frames=$(sed -n 's/^frames //p' "$out.log")
  total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  awk -v t="$total" -v f="$frames" 'BEGIN {printf "%.0f", t / f}'
  if [ -n "$PROFILE" ]; then
    echo
    callgrind_annotate --threshold=100 --inclusive=no "$out" 2>/dev/null | sed -n "/file:function/,\$p" |
      grep -v "below main\|libc-start\|ld-linux" | head -30
  fi
  rm -f "$out" "$out.log"
}

if [ $# -ge 3 ]; then
  PROFILE=1 count "$2" "$3" "${4:-2}" "${5:-0}" "${6:-0}"
  exit 0
fi

echo "instructions per stereo frame, 32-bit, steady"
printf "%-8s %8s %8s %8s\n" "rate" 1024 128 32
for rate in 44100 48000 96000 192000; do
  printf "%-8s" "$rate"
  for block in 1024 128 32; do printf " %8s" "$(count $rate $block 1 0)"; done
  echo
done
echo "Low Split automated, one point per 128-frame block"
for rate in 48000 96000; do
  steady=$(count $rate 128 1 0)
  automated=$(count $rate 128 1 1)
  echo "$rate: $automated per frame, $(awk -v a="$automated" -v s="$steady" 'BEGIN {printf "%.2f", a / s}') x steady"
done
echo "Low Split points per 128-frame block at 48000 Hz, Clean XOV on"
one=$(count 48000 128 1 1 1)
echo "1: $one per frame"
for points in 16 128; do
  n=$(count 48000 128 1 $points 1)
  echo "$points: $n per frame, $(awk -v a="$n" -v s="$one" 'BEGIN {printf "%.2f", a / s}') x one point"
done
