#!/usr/bin/env bash
# Configures and builds one flavour of the tree: build.sh [plain|asan|tsan|fuzz] (default plain).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-plain}
case "$flavour" in
  plain) args=() ;;
  asan)  args=(-DJSFX_SANITIZE=address -DJSFX_BUILD_BENCH=OFF) ;;
  tsan)  args=(-DJSFX_SANITIZE=thread -DJSFX_BUILD_BENCH=OFF) ;;
  fuzz)  args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DJSFX_SANITIZE=address
               -DJSFX_BUILD_FUZZ=ON -DJSFX_BUILD_TESTS=OFF -DJSFX_BUILD_BENCH=OFF) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
dir="$here/build/$flavour"
cmake -S "$here" -B "$dir" -G Ninja "${args[@]}" >/dev/null
if [ "$flavour" = fuzz ]; then
  cmake --build "$dir" -j "${JSFX_JOBS:-$(nproc)}" --target fuzzers   # only the fuzzers and what they need
else
  cmake --build "$dir" -j "${JSFX_JOBS:-$(nproc)}"
fi
