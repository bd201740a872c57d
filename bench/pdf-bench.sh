#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Whole runs of zanomi-pdf beside the bare QPdfWriter yardstick writing as many comparable
# pages: median wall time and peak memory (maximum resident set) over repeated runs.
#   bench/pdf-bench.sh [build-dir] [runs]
# The two programs take turns run by run, so both see the same machine state; compare the
# ratio of the medians rather than the absolute times of a busy machine. Needs /usr/bin/time
# (Debian package "time"). zanomi-pdf runs with whatever printer the machine has (the
# header's margin comes from it); set CUPS_SERVER to choose. The first line says which printer
# system that is: asking one costs zanomi-pdf time on every run that the yardstick never pays
# (loading the CUPS library, or a few milliseconds for a CUPS_SERVER where nothing answers),
# so two runs compare only against the same one.
#
# A change made for speed must not move anything on the page. With PDF_BENCH_REFERENCE set to
# another build's zanomi-pdf (one built before the change), the benchmark first has both write
# the same seeded batches, every polygon, operation and number kind, hints, the date line and
# typed question lines among them, and stops unless they show the same texts in the same boxes
# (pdftotext -bbox) and the same pixels on every page (pdftoppm); needs poppler-utils.
set -euo pipefail
build=${1:-build}
runs=${2:-21}
zanomi=$build/zanomi-pdf
yardstick=$build/bench/pdfbench/pdfyardstick
for program in "$zanomi" "$yardstick" /usr/bin/time; do
  [[ -x $program ]] || { echo "pdf-bench: $program is missing (build first; apt-get install time)" >&2; exit 1; }
done
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run writing a new file (zanomi-pdf never replaces one): appends "<milliseconds> <peak
# KiB>" to the given results file. A run that fails stops the benchmark: its time would mean
# nothing.
measure() {
  local results=$1 output=$2
  shift 2
  local start end status=0
  rm -f "$output"
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" || status=$?
  end=$(date +%s%N)
  if ((status != 0)) || [[ ! -s $output ]]; then
    echo "pdf-bench: failed (status $status): $*" >&2
    cat "$work/err" >&2
    exit 1
  fi
  echo "$(((end - start) / 1000000)) $(tail -1 "$work/rss")" >>"$results"
}

# Both programs draw every page alike, or the benchmark stops.
check_same_output() {
  local reference=$1 current=$2 line side tool program
  local -a args pages others
  for tool in pdftotext pdftoppm; do
    command -v "$tool" >/dev/null || { echo "pdf-bench: $tool is missing (apt-get install poppler-utils)" >&2; exit 1; }
  done
  while IFS= read -r line; do
    read -ra args <<<"$line"
    for side in reference current; do
      program=$current
      [[ $side == reference ]] && program=$reference
      rm -f "$work/$side".pdf "$work/$side"-*.pgm
      "$program" "${args[@]}" "$work/$side.pdf" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
      pdftotext -bbox "$work/$side.pdf" - | grep -v 'name="CreationDate"' >"$work/$side.txt"
      pdftoppm -r 150 -gray "$work/$side.pdf" "$work/$side"
    done
    if ! cmp -s "$work/reference.txt" "$work/current.txt"; then
      echo "pdf-bench: texts differ from $reference for: $line" >&2
      diff "$work/reference.txt" "$work/current.txt" | head -20 >&2
      exit 1
    fi
    pages=("$work"/reference-*.pgm)
    others=("$work"/current-*.pgm)
    if [[ ! -s ${pages[0]} ]] || ((${#pages[@]} != ${#others[@]})) ||
      ! cmp -s <(cat "${pages[@]}") <(cat "${others[@]}"); then
      echo "pdf-bench: the drawing differs from $reference for: $line" >&2
      exit 1
    fi
  done <<'CASES'
--seed 7 --count 3
--seed 11 --count 2 --polygon square --operation multiply --hint --date-line
--seed 3 --count 2 --polygon pentagon --numbers arbitrary --min 5 --max 40 --answers-last
--seed 5 --count 2 --polygon hexagon --numbers zero-sum --run shuffled --number 21
--seed 9 --polygon triangle --operation multiply --numbers arbitrary --line1 ＡＢＣ（あいう）漢字 --line2 x²－y＝１
CASES
  echo "same output as $reference"
}

# Where zanomi-pdf will look for a printer, as the CUPS client library does: CUPS_SERVER, a
# client.conf, the scheduler's socket, localhost's IPP port.
printer_system() {
  local path
  if [[ -n ${CUPS_SERVER:-} ]]; then
    if [[ $CUPS_SERVER == /* ]]; then
      if [[ -S $CUPS_SERVER ]]; then
        echo "CUPS_SERVER=$CUPS_SERVER (a scheduler's socket)"
      else
        echo "CUPS_SERVER=$CUPS_SERVER (no socket there: zanomi-pdf loads the CUPS library and gives up)"
      fi
    else
      echo "CUPS_SERVER=$CUPS_SERVER (a scheduler over the network)"
    fi
    return
  fi
  for path in "$HOME/.cups/client.conf" /etc/cups/client.conf /run/cups/cups.sock /var/run/cups/cups.sock; do
    if [[ -e $path ]]; then
      echo "the machine's CUPS ($path)"
      return
    fi
  done
  if [[ -n ${CUPS_SERVERROOT:-}${IPP_PORT:-} ]] || (exec 3<>/dev/tcp/127.0.0.1/"${IPP_PORT:-631}") 2>/dev/null; then
    echo "a scheduler on localhost port ${IPP_PORT:-631} (or CUPS_SERVERROOT=${CUPS_SERVERROOT:-})"
    return
  fi
  echo "none (no CUPS_SERVER, client.conf, scheduler socket or IPP port): zanomi-pdf loads no CUPS library"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

summary() {
  local results=$1 ms kib
  ms=$(cut -d' ' -f1 "$results" | median)
  kib=$(cut -d' ' -f2 "$results" | sort -n | tail -1)
  awk -v ms="$ms" -v kib="$kib" 'BEGIN { printf "%8.1f ms %8.1f MiB", ms, kib / 1024 }'
  echo " $ms" >"$results.median"
}

echo "printer system: $(printer_system); the yardstick asks none"

if [[ -n ${PDF_BENCH_REFERENCE:-} ]]; then
  check_same_output "$PDF_BENCH_REFERENCE" "$zanomi"
fi

printf '%-12s %-10s %6s %11s %12s\n' program worksheets pages "median" "peak memory"
for count in 1 100; do
  page_count=$((2 * count))
  : >"$work/zanomi" ; : >"$work/yardstick"
  # A first run of each fills the caches; it is not counted.
  measure /dev/null "$work/y.pdf" "$yardstick" "$page_count" "$work/y.pdf"
  measure /dev/null "$work/z.pdf" "$zanomi" --count "$count" --seed 7 "$work/z.pdf"
  for ((run = 0; run < runs; run++)); do
    measure "$work/yardstick" "$work/y.pdf" "$yardstick" "$page_count" "$work/y.pdf"
    measure "$work/zanomi" "$work/z.pdf" "$zanomi" --count "$count" --seed 7 "$work/z.pdf"
  done
  printf '%-12s %-10s %6s %s\n' yardstick "$count" "$page_count" "$(summary "$work/yardstick")"
  printf '%-12s %-10s %6s %s\n' zanomi-pdf "$count" "$page_count" "$(summary "$work/zanomi")"
  awk -v z="$(cat "$work/zanomi.median")" -v y="$(cat "$work/yardstick.median")" \
    'BEGIN { printf "%-12s %-10s %6s %8.2f x\n", "ratio", "", "", z / y }'
done

# Memory must not grow with the count: one long batch, peak memory only.
: >"$work/long"
measure "$work/long" "$work/z.pdf" "$zanomi" --count 1000 --seed 7 --answers-last "$work/z.pdf"
printf '%-12s %-10s %6s %s\n' zanomi-pdf "1000 (answers last)" 2000 \
  "$(awk '{ printf "%8d ms %8.1f MiB", $1, $2 / 1024 }' "$work/long")"
