#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Start-up time of Zanomi beside a bare Qt window, on a private Xvfb display.
#   bench/startup.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build}
runs=${2:-21}
display=:87
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb
# Alternate the two programs so that both see the same machine state.
for round in 1 2 3; do
  echo "bare Qt window, round $round:"; "$build/bench/mapwatch" "$runs" "$build/bench/barewindow" | tail -1
  echo "zanomi, round $round:";         "$build/bench/mapwatch" "$runs" "$build/zanomi" | tail -1
done
