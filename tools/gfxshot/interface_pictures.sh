#!/bin/sh
# Renders the interface pictures of docs/ with jsfx-gfxshot: each theme at zoom 1 and 2,
# with levels in the bands, the mid band's upward zone bypassed and the mouse on the Time knob.
#   tools/gfxshot/interface_pictures.sh [build/plain]
set -eu
build=${1:-build/plain}
shot="$build/tools/gfxshot/jsfx-gfxshot"
mkdir -p docs
for theme in 0:graphite 1:console 2:instrument; do
  for zoom in 1 2; do
    "$shot" --effect --zoom "$zoom" --slider "21=${theme%%:*}" --slider 13=1 \
      --mouse "$((142 * zoom)),$((100 * zoom))" \
      --var e0=-20 --var e1=-31 --var e2=-14 "docs/interface-${theme#*:}-${zoom}x.png"
  done
done
