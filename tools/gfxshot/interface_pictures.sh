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
# The help line in English and Russian with the mouse on the Depth knob on a display of
# density 1 and 2, and the About box in English and in Russian.
for density in 1 2; do
  for language in 0:en 1:ru; do
    "$shot" --effect --density "$density" --mouse "$((91 * density)),$((99 * density))" \
      --var "help_lang=${language%%:*}" "docs/help-${language#*:}-${density}x.png"
  done
done
"$shot" --effect --var show_about=1 docs/about-en-1x.png
"$shot" --effect --density 2 --var show_about=1 --var help_lang=1 docs/about-ru-2x.png
# The preset menu with the Factory list open and the mouse on "Lift only", and the name
# dialog with a typed name, in English at 100 % and at 200 % (the dialog in Russian).
for zoom in 1 2; do
  "$shot" --effect --zoom "$zoom" --mouse "$((400 * zoom)),$((127 * zoom))" \
    --var pm_open=1 --var pm_cat=1 "docs/preset-menu-${zoom}x.png"
done
"$shot" --effect --var name_edit_slot=0 --type "Warm bass" docs/name-dialog-en-1x.png
"$shot" --effect --zoom 2 --var name_edit_slot=0 --var help_lang=1 \
  --type "Тёплый бас" docs/name-dialog-ru-2x.png
