#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Start-up time of Zanomi beside three yardsticks, an empty Qt window (barewindow), the same
# settings window without Zanomi's start-up around it (samewindow) and a window with the same
# controls made without any of Zanomi's code (samecontrols), on a private Xvfb display:
# exec to the window on the screen (mapped), in pairs that take turns (yardstick, then Zanomi),
# so both see the same machine state; medians of each and the ratio of the medians. Twice:
# without a printer system (CUPS_SERVER names a socket where nothing answers) and with one, a
# private scheduler with one queue (tests/support/cups-sandbox.sh).
#   bench/startup.sh [build-dir] [pairs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pairs=${2:-21}
source bench/xvfb.sh
work=$(mktemp -d /tmp/zanomi-startup.XXXXXX)
cleanup() {
  bash tests/support/cups-sandbox.sh stop "$work/cups" >/dev/null 2>&1 || true
  rm -rf "$work"
  stop_xvfb
}
trap cleanup EXIT
start_xvfb
export QT_QPA_PLATFORM=xcb HOME=$work
unset PRINTER LPDEST

median() {
  sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

# One start of the program: milliseconds from exec to its window mapped.
mapped() {
  "$build/bench/mapwatch" 1 "$@" | sed -n 's/^run 1: \([0-9.]*\) ms$/\1/p'
}

# Zanomi against a yardstick program, in pairs taking turns.
compare() {
  local what=$1 yardstick=$2 pair bare=() zanomi=()
  for ((pair = 0; pair < pairs; pair++)); do
    bare+=("$(mapped "$build/bench/$yardstick")")
    zanomi+=("$(mapped "$build/zanomi")")
  done
  local bareMedian zanomiMedian
  bareMedian=$(printf '%s\n' "${bare[@]}" | median)
  zanomiMedian=$(printf '%s\n' "${zanomi[@]}" | median)
  printf '%-40s %-10s %7.1f ms  zanomi %7.1f ms  ratio %.2f (%d pairs)\n' "$what" "$yardstick" "$bareMedian" \
    "$zanomiMedian" "$(awk -v a="$zanomiMedian" -v b="$bareMedian" 'BEGIN { print a / b }')" "$pairs"
}

# Against an empty window, the same window without Zanomi's start-up, and the same controls
# without Zanomi's code. A yardstick the build lacks (an older build) is left out.
compareBoth() {
  local yardstick
  for yardstick in barewindow samewindow samecontrols; do
    [[ -x $build/bench/$yardstick ]] && compare "$1" "$yardstick"
  done
  return 0
}

CUPS_SERVER=$work/nothing.sock compareBoth "no printer system"
bash tests/support/cups-sandbox.sh start "$work/cups" >/dev/null
CUPS_SERVER=$work/cups/cups.sock compareBoth "a scheduler with one queue"
