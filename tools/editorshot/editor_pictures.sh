#!/bin/sh
# Takes the editor pictures of docs/ the way a host shows the editor: the bundle loaded through
# the host library, its editor in a host window on a virtual X server (xvfb-run), at zoom 100 %
# and 150 %, with the mouse over the Depth knob and then dragging it up.
#   tools/editorshot/editor_pictures.sh [build/plain]
set -eu
build=${1:-build/plain}
shot="$build/tools/editorshot/zamp-editorshot"
bundle="$build/vst/ZAMP.vst3"
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT
export JSFX_PREFERENCES_DIR="$prefs"
mkdir -p docs
for step in 100:1 150:1.5; do
  percent=${step%%:*}
  echo "${step#*:}" > "$prefs/ZAMP - Linear VXR-ui-scale.txt"
  at="$((90 * percent / 100)),$((100 * percent / 100))"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$shot" --hover "$at" "$bundle" \
    "docs/editor-hover-$percent.png"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$shot" --hover "$at" \
    --drag "0,-$((40 * percent / 100))" "$bundle" "docs/editor-drag-$percent.png"
done
