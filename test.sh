#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds Zanomi with its tests and runs the whole suite headless.
# The suite starts its own private CUPS scheduler; the machine's printers are never used.
#
# Three runs, all of which must pass, from the builds of CMakePresets.json:
#   - the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer and the
#     program's assertions on (the "sanitize" presets, build-asan/): every test, the windows,
#     the printing and both programs run from outside included;
#   - the checks of what is shipped, on the program built as it is shipped (the "shipped"
#     presets, build/): the Debian package installed and run, the command line's help,
#     completion and manuals, the licences and the scripts;
#   - each fuzz target for a bounded time (built in build-asan/ too, see fuzz/run.sh).
# `ctest --preset test` runs the whole suite on the shipped build as well, once
# `cmake --build --preset test` has built its test programs; this script leaves that out to
# keep within ten minutes on two processors, since each test already runs once.
set -uo pipefail
cd "$(dirname "$0")" || exit 1

# How long each phase took, printed as it ends and again at the close.
phase_start=$SECONDS
phase_times=()
phase_done() {
  local took=$((SECONDS - phase_start))
  phase_times+=("$(printf '%-48s %4d s' "$1" "$took")")
  echo "time: $1 took $took s"
  phase_start=$SECONDS
}

scripts/install-deps.sh --test || { echo "FAIL: could not install the packages"; exit 1; }
phase_done "packages"

# Both builds at once: the sanitizer build is the longer, and the checks of what is shipped
# run beside its end.
asan_log=$(mktemp)
trap 'rm -f "$asan_log"' EXIT
(cmake --preset sanitize >/dev/null && cmake --build --preset sanitize) >"$asan_log" 2>&1 &
asan_build=$!

failed=()
if cmake --preset test >/dev/null && cmake --build --preset shipped; then
  phase_done "build as shipped (sanitizer build alongside)"
  if ! ctest --preset shipped; then
    failed+=("the checks of what is shipped")
  fi
  phase_done "checks of what is shipped"
else
  failed+=("the build as shipped (so its checks did not run)")
fi

# Two tests at a time: most of a test's time is spent waiting on other processes. Tests on the
# printer's CUPS sandbox take turns (RESOURCE_LOCK), and the desktop tests share its lock, so
# they never meet either.
test_jobs=${ZANOMI_TEST_JOBS:-2}
if wait "$asan_build"; then
  phase_done "sanitizer build, rest"
  # Fuzzing: every target from its seed corpus for 20 seconds (fuzz/run.sh <target> <seconds>
  # runs one for longer), one target at a time beside the sanitizer suite, which mostly waits.
  # The suite runs at a lower priority, so the target has a processor to itself as when
  # fuzzing alone, and the suite takes what is left.
  fuzz_log=$(mktemp)
  trap 'rm -f "$asan_log" "$fuzz_log"' EXIT
  ZANOMI_FUZZ_JOBS=1 ZANOMI_FUZZ_BUILD=build-asan fuzz/run.sh all "${ZANOMI_FUZZ_SECONDS:-20}" \
    >"$fuzz_log" 2>&1 &
  fuzzing=$!
  if ! nice -n 5 ctest --preset sanitize -j "$test_jobs"; then
    failed+=("the test suite (with sanitizers)")
  fi
  phase_done "test suite with sanitizers (fuzzing alongside)"
  wait "$fuzzing"
  fuzz_status=$?
  cat "$fuzz_log"
  if ((fuzz_status != 0)); then
    failed+=("fuzzing")
  fi
  phase_done "fuzzing, rest"
else
  tail -n 80 "$asan_log"
  failed+=("the sanitizer build (so neither the test suite nor fuzzing ran)")
fi

printf 'time: %s\n' "${phase_times[@]}"

if ((${#failed[@]} == 0)); then
  echo "PASS: the whole test suite passed with sanitizers, the shipped build passed its checks, and fuzzing found nothing"
  exit 0
fi
joined=$(IFS=,; echo "${failed[*]}")
echo "FAIL: ${joined//,/, } failed (see above)"
exit 1
