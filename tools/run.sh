#!/usr/bin/env bash
# Sets up the machine, builds the tree and runs the main job.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/setup.sh"
bash "$here/tools/build.sh" plain
"$here/build/plain/tools/demo/jsfx-demo" "$@"
