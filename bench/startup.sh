#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Start-up time of Zanomi beside a bare Qt window, on a private Xvfb display.
#   bench/startup.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-21}
source bench/xvfb.sh
trap stop_xvfb EXIT
start_xvfb
export QT_QPA_PLATFORM=xcb
# Alternate the two programs so that both see the same machine state.
for round in 1 2 3; do
  echo "bare Qt window, round $round:"
  "$build/bench/mapwatch" "$runs" "$build/bench/barewindow" | tail -1
  echo "zanomi, round $round:"
  "$build/bench/mapwatch" "$runs" "$build/zanomi" | tail -1
done
