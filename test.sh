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
cd "$(dirname "$0")"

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

# Line tables are all the debug information a test failure or a sanitizer report needs (file
# and line of every frame); full debug information would double the time spent compiling.
# Each library compiles as one unit (a unity build; the tests stay file by file): most of a
# library file's compile time is reading the toolkit's headers, and a unit reads them once.
build_dir=build
build_options=(-G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON -DZANOMI_BUILD_TESTS=ON)
cmake -S . -B "$build_dir" "${build_options[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DZANOMI_BUILD_BENCHMARKS=ON >/dev/null \
  && cmake --build "$build_dir" \
  || { echo "FAIL: the build failed"; exit 1; }
phase_done "build"

export QT_QPA_PLATFORM=offscreen

# The sanitizer build: any finding ends the test that met it with an error. Debug keeps the
# program's assertions on; -O1 keeps the run short. The options also hold while building,
# because test discovery runs the test programs. The fuzz targets come out of the same build.
asan_dir=build-asan
asan_environment=(
  ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:report_error_type=1
  # Leaks inside the system's libraries that the program cannot avoid (see the file).
  LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan-suppressions.txt
)
# It is built while the first suite runs: that suite mostly waits on other processes (the
# program under test, the scheduler, Xvfb), and the processors would otherwise idle. (Building
# both at once and running both suites at once took longer: the suites then fight over the
# processors and take more of them.)
asan_log=$(mktemp)
trap 'rm -f "$asan_log"' EXIT
(
  env "${asan_environment[@]}" cmake -S . -B "$asan_dir" "${build_options[@]}" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DZANOMI_SANITIZE=ON \
    -DZANOMI_BUILD_FUZZERS=ON -DZANOMI_BUILD_BENCHMARKS=OFF >/dev/null \
    && env "${asan_environment[@]}" cmake --build "$asan_dir"
) >"$asan_log" 2>&1 &
asan_build=$!

# Two tests at a time: most of a test's time is spent waiting on other processes. Tests on the
# printer's CUPS sandbox take turns (RESOURCE_LOCK), and the desktop tests share its lock, so
# they never meet either.
test_jobs=${ZANOMI_TEST_JOBS:-2}
failed=()
if ! ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j "$test_jobs"; then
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
  ZANOMI_FUZZ_JOBS=1 ZANOMI_FUZZ_BUILD=$asan_dir fuzz/run.sh all "${ZANOMI_FUZZ_SECONDS:-20}" \
    >"$fuzz_log" 2>&1 &
  fuzzing=$!
  if ! env "${asan_environment[@]}" nice -n 5 ctest --test-dir "$asan_dir" --output-on-failure \
         --timeout 600 -j "$test_jobs"; then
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
echo "FAIL: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g') failed (see above)"
exit 1
