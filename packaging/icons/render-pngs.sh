#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Renders the committed PNG icons from the two drawings. Run it after changing either drawing
# and commit the results; the build and the package use the PNGs as they are.
#   cmake --build build --target zanomi_render_icons    (the build's app id and icon sizes)
#   render-pngs.sh <app id> <size>...
#   needs: rsvg-convert (Debian package librsvg2-bin)
# The smallest sizes come from the simplified drawing: at 24 px and below the edge sums of the
# full drawing blur into specks, so there the icon keeps only the triangle and its circles.
set -euo pipefail
if (($# < 2)); then
  sed -n '/^# Renders/,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi
cd "$(dirname "$0")"

id=$1
shift
for size in "$@"; do
  source_svg=$id.svg
  if ((size <= 24)); then
    source_svg=$id-small.svg
  fi
  mkdir -p "${size}x${size}"
  rsvg-convert --width "$size" --height "$size" "$source_svg" --output "${size}x${size}/$id.png"
done
