#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is missing, builds Zanomi with its tests and runs the whole suite headless.
# The suite starts its own private CUPS scheduler; the machine's printers are never used.
#
# Three runs, all of which must pass: the suite as shipped (build/), the same suite built
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and each fuzz target
# for a bounded time (build-fuzz/, see fuzz/run.sh).
set -uo pipefail
cd "$(dirname "$0")"

# How long each phase took, printed as it ends and again at the close.
phase_start=$SECONDS
phase_times=()
phase_done() {
  local took=$((SECONDS - phase_start))
  phase_times+=("$(printf '%-22s %4d s' "$1" "$took")")
  echo "time: $1 took $took s"
  phase_start=$SECONDS
}

scripts/install-deps.sh --test || { echo "FAIL: could not install the packages"; exit 1; }
phase_done "packages"

# Line tables are all the debug information a test failure or a sanitizer report needs (file
# and line of every frame); full debug information would double the time spent compiling.
build_dir=build
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DZANOMI_BUILD_TESTS=ON -DZANOMI_BUILD_BENCHMARKS=ON >/dev/null \
  && cmake --build "$build_dir" \
  || { echo "FAIL: the build failed"; exit 1; }
phase_done "build"

export QT_QPA_PLATFORM=offscreen
# Two tests at a time: most of a test's time is spent waiting on other processes (the program
# under test, the scheduler, Xvfb). Tests on one CUPS sandbox take turns (RESOURCE_LOCK), and
# the desktop tests share the printer sandbox's lock, so they never meet either.
test_jobs=${ZANOMI_TEST_JOBS:-2}
failed=()
if ! ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j "$test_jobs"; then
  failed+=("the test suite")
fi
phase_done "tests"

# The sanitizer build: any finding ends the test that met it with an error. Debug keeps the
# program's assertions on; -O1 keeps the run short. The options also hold while building,
# because test discovery runs the test programs.
asan_dir=build-asan
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:report_error_type=1
# Leaks inside the system's libraries that the program cannot avoid (see the file).
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan-suppressions.txt
if cmake -S . -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
     -DZANOMI_SANITIZE=ON -DZANOMI_BUILD_TESTS=ON -DZANOMI_BUILD_BENCHMARKS=OFF >/dev/null \
   && cmake --build "$asan_dir"; then
  phase_done "sanitizer build"
  if ! ctest --test-dir "$asan_dir" --output-on-failure --timeout 600 -j "$test_jobs"; then
    failed+=("the sanitizer suite")
  fi
  phase_done "sanitizer tests"
else
  failed+=("the sanitizer build")
fi
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

# Fuzzing: every target from its seed corpus, 20 seconds each; fuzz/run.sh <target> <seconds>
# runs one for longer.
if ! fuzz/run.sh all "${ZANOMI_FUZZ_SECONDS:-20}"; then
  failed+=("fuzzing")
fi
phase_done "fuzzing (build, runs)"

printf 'time: %s\n' "${phase_times[@]}"

if ((${#failed[@]} == 0)); then
  echo "PASS: the whole test suite passed, also with sanitizers, and fuzzing found nothing"
  exit 0
fi
echo "FAIL: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g') failed (see above)"
exit 1
