#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds Zanomi with its tests and runs the whole suite headless.
# The suite starts its own private CUPS scheduler; the machine's printers are never used.
#
# Three runs, all of which must pass: the suite as shipped (build/), the same suite built
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and each fuzz target
# for a bounded time (built in build-asan/ too, see fuzz/run.sh).
set -uo pipefail
cd "$(dirname "$0")" || exit 1

# How long each phase took, printed as it ends and again at the close.
phase_start=$SECONDS
phase_times=()
phase_done() {
  local took=$((SECONDS - phase_start))
  phase_times+=("$(printf '%-36s %4d s' "$1" "$took")")
  echo "time: $1 took $took s"
  phase_start=$SECONDS
}

scripts/install-deps.sh --test || { echo "FAIL: could not install the packages"; exit 1; }
phase_done "packages"

# The builds are the presets of CMakePresets.json: "test" in build/ (the program as shipped,
# with its tests and benchmarks) and "sanitize" in build-asan/ (everything again with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets).
if ! { cmake --preset test >/dev/null && cmake --build --preset test; }; then
  echo "FAIL: the build failed"
  exit 1
fi
phase_done "build"

# The sanitizer build is built while the first suite runs: that suite mostly waits on other
# processes (the program under test, the scheduler, Xvfb), and the processors would otherwise
# idle. (Building both at once and running both suites at once took longer: the suites then
# fight over the processors and take more of them.)
asan_log=$(mktemp)
trap 'rm -f "$asan_log"' EXIT
(cmake --preset sanitize >/dev/null && cmake --build --preset sanitize) >"$asan_log" 2>&1 &
asan_build=$!

# Two tests at a time: most of a test's time is spent waiting on other processes. Tests on the
# printer's CUPS sandbox take turns (RESOURCE_LOCK), and the desktop tests share its lock, so
# they never meet either.
test_jobs=${ZANOMI_TEST_JOBS:-2}
failed=()
if ! ctest --preset test -j "$test_jobs"; then
  failed+=("the test suite")
fi
phase_done "tests (sanitizer build alongside)"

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
    failed+=("the sanitizer suite")
  fi
  phase_done "sanitizer tests (fuzzing alongside)"
  wait "$fuzzing"
  fuzz_status=$?
  cat "$fuzz_log"
  if ((fuzz_status != 0)); then
    failed+=("fuzzing")
  fi
  phase_done "fuzzing, rest"
else
  tail -n 80 "$asan_log"
  failed+=("the sanitizer build (so neither the sanitizer suite nor fuzzing ran)")
fi

printf 'time: %s\n' "${phase_times[@]}"

if ((${#failed[@]} == 0)); then
  echo "PASS: the whole test suite passed, also with sanitizers, and fuzzing found nothing"
  exit 0
fi
joined=$(IFS=,; echo "${failed[*]}")
echo "FAIL: ${joined//,/, } failed (see above)"
exit 1
