#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Reading a printer's description of many paper sizes: zanomi-pdf writing one worksheet on a
# queue whose PPD has that many sizes besides A4, on a private scheduler of its own
# (tests/support/cups-sandbox.sh), median wall time of the runs.
#   bench/ppd-bench.sh [build-dir] [runs] [sizes...]     (default: build 5 20000 40000)
# With PPD_BENCH_REFERENCE set to another build's zanomi-pdf, that one takes turns with this
# build's, run by run, on the same queues. A run that takes longer than the printer system's
# time to answer (3 s) still writes its file, so the time shows what reading the PPD costs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
shift 2 || shift $#
sizes=("$@")
((${#sizes[@]} > 0)) || sizes=(20000 40000)
programs=("$build/zanomi-pdf")
[[ -z ${PPD_BENCH_REFERENCE:-} ]] || programs+=("$PPD_BENCH_REFERENCE")
for program in "${programs[@]}"; do
  [[ -x $program ]] || { echo "ppd-bench: $program is missing (build first)" >&2; exit 1; }
done
sandbox=tests/support/cups-sandbox.sh
work=$(mktemp -d /tmp/zanomi-ppd-bench.XXXXXX)
cleanup() {
  bash "$sandbox" stop "$work/cups" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
bash "$sandbox" start "$work/cups" --no-queue >/dev/null
export CUPS_SERVER=$work/cups/cups.sock HOME=$work QT_QPA_PLATFORM=offscreen
unset PRINTER

# A PPD with A4 (12 pt margins) after <count> paper sizes of the printer's own.
write_ppd() {
  local count=$1 file=$2
  awk -v count="$count" 'BEGIN {
    print "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\""
    print "*Manufacturer: \"Zanomi\"\n*ModelName: \"Zanomi bench\"\n*NickName: \"Zanomi bench\"\n*ShortNickName: \"Zanomi bench\""
    print "*cupsFilter2: \"application/pdf application/pdf 0 -\""
    print "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: A4"
    for (i = 0; i < count; i++) printf "*PageSize Own%d/Own %d: \"<</PageSize[%d 700]>>setpagedevice\"\n", i, i, 200 + i % 400
    print "*PageSize A4/A4: \"<</PageSize[595.28 841.89]>>setpagedevice\"\n*CloseUI: *PageSize"
    for (i = 0; i < count; i++) printf "*ImageableArea Own%d/Own %d: \"10 10 %d 690\"\n", i, i, 190 + i % 400
    print "*ImageableArea A4/A4: \"12 12 583.28 829.89\""
    for (i = 0; i < count; i++) printf "*PaperDimension Own%d/Own %d: \"%d 700\"\n", i, i, 200 + i % 400
    print "*PaperDimension A4/A4: \"595.28 841.89\""
  }' >"$file"
}

median() {
  sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

for count in "${sizes[@]}"; do
  queue=Sizes$count
  write_ppd "$count" "$work/$queue.ppd"
  bash "$sandbox" add "$work/cups" "$queue" --ppd="$work/$queue.ppd" >/dev/null
  declare -A times=()
  for ((run = 0; run < runs; run++)); do
    for index in "${!programs[@]}"; do
      rm -f "$work/sheet.pdf"
      start=$(date +%s%N)
      LPDEST=$queue "${programs[$index]}" --seed 1 "$work/sheet.pdf" >/dev/null 2>&1
      end=$(date +%s%N)
      times[$index]+="$(((end - start) / 1000000)) "
    done
  done
  for index in "${!programs[@]}"; do
    printf '%6d sizes (%s MB)  %-40s median %5d ms of %d runs\n' "$count" \
      "$(($(stat -c %s "$work/$queue.ppd") / 1000000))" "${programs[$index]}" \
      "$(tr ' ' '\n' <<<"${times[$index]}" | grep . | median)" "$runs"
  done
  unset times
done
