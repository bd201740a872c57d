#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# What --unique costs: zanomi-pdf writing 100 worksheets with and without it, median wall
# time over repeated runs, the two taking turns so both see the same machine state.
#   bench/unique-bench.sh [build-dir] [runs]
# The settings are the ones that redraw most: sums on a square with arbitrary numbers (about
# nine puzzles in ten have a second answer) and products with negative numbers and a hint.
set -euo pipefail
build=${1:-build}
runs=${2:-11}
zanomi=$build/zanomi-pdf
[[ -x $zanomi ]] || { echo "unique-bench: $zanomi is missing (build first)" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Milliseconds of one run writing a new file.
run_ms() {
  local start end
  rm -f "$work/out.pdf"
  start=$(date +%s%N)
  "$zanomi" "$@" "$work/out.pdf" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

while IFS= read -r settings; do
  read -ra args <<<"$settings"
  : >"$work/plain"
  : >"$work/unique"
  for ((i = 0; i < runs; ++i)); do
    run_ms "${args[@]}" --count 100 --seed "$i" >>"$work/plain"
    run_ms "${args[@]}" --count 100 --seed "$i" --unique >>"$work/unique"
  done
  plain=$(median <"$work/plain")
  unique=$(median <"$work/unique")
  printf '%-60s  without %5d ms  --unique %5d ms  ratio %s\n' "$settings" "$plain" "$unique" \
    "$(awk -v a="$unique" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')"
done <<'SETTINGS'
--polygon square --numbers arbitrary
--polygon hexagon --numbers consecutive --run shuffled
--polygon square --operation multiply --numbers arbitrary --min -12 --max 12 --hint
--polygon hexagon --operation multiply --numbers zero-sum --hint
SETTINGS
