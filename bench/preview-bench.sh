#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The click on プレビュー until the preview window shows, and the click on 印刷 until both
# pages are queued, on a private Xvfb display and a private CUPS scheduler whose FinePrint
# queue stores every job (the test suite's sandbox).
#   bench/preview-bench.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-21}
[[ -x $build/bench/previewbench ]] || { echo "preview-bench: build $build/bench/previewbench first" >&2; exit 1; }

source bench/xvfb.sh
sandbox=$(mktemp -d)
cleanup() {
  tests/support/cups-sandbox.sh stop "$sandbox" >/dev/null 2>&1 || true
  stop_xvfb
  rm -rf "$sandbox"
}
trap cleanup EXIT
start_xvfb
# Returns once the scheduler answers.
tests/support/cups-sandbox.sh start "$sandbox" >/dev/null
export CUPS_SERVER=$sandbox/cups.sock QT_QPA_PLATFORM=xcb
unset PRINTER LPDEST
echo "printer system: the private CUPS scheduler at $CUPS_SERVER, FinePrint queue (the test suite's sandbox)"
"$build/bench/previewbench" "$runs"
