#!/usr/bin/env bash
# The main job: sets up the machine, builds the ZAMP bundle and the renderer, and renders audio
# through the bundle. Without arguments it renders the built-in test signal into
# build/plain/zamp-render-demo.wav and prints the summary; any arguments go to zamp-render
# instead (tools/run.sh --help lists them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"
dir="$here/build/plain"
cmake -S "$here" -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" -j "$(nproc)" --target zamp_vst3 zamp-render
render=("$dir/tools/render/zamp-render" --plugin "$dir/vst/ZAMP.vst3")
if [ $# -eq 0 ]; then
  "${render[@]}" --compensate -o "$dir/zamp-render-demo.wav"
else
  "${render[@]}" "$@"
fi
