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
  phase_times+=("$(printf '%-44s %4d s' "$1" "$took")")
  echo "time: $1 took $took s"
  phase_start=$SECONDS
}

scripts/install-deps.sh --test || { echo "FAIL: could not install the packages"; exit 1; }
phase_done "packages"

export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Line tables are all the debug information a test failure or a sanitizer report needs (file
# and line of every frame); full debug information would double the time spent compiling.
# Each library compiles as one unit (a unity build; the tests stay file by file): most of a
# library file's compile time is reading the toolkit's headers, and a unit reads them once.
build_dir=build
build_options=(-G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON -DZANOMI_BUILD_TESTS=ON)

# Two tests at a time: most of a test's time is spent waiting on other processes (the program
# under test, the scheduler, Xvfb). Tests on the printer's CUPS sandbox take turns
# (RESOURCE_LOCK), and the desktop tests share its lock, so they never meet either.
test_jobs=${ZANOMI_TEST_JOBS:-2}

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

# The sanitizer build and its suite run beside the build and the suite as shipped, each
# starting as soon as what it needs is there: the suites mostly wait, the builds keep the
# processors busy meanwhile. Its output is kept and shown once the suite as shipped is done.
# It leaves "built" and then "passed" in $logs/asan.status as it gets there.
(
  started=$SECONDS
  env "${asan_environment[@]}" cmake -S . -B "$asan_dir" "${build_options[@]}" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DZANOMI_SANITIZE=ON \
    -DZANOMI_BUILD_FUZZERS=ON -DZANOMI_BUILD_BENCHMARKS=OFF >/dev/null \
    && env "${asan_environment[@]}" cmake --build "$asan_dir" >"$logs/asan-build" 2>&1 \
    || exit 1
  echo built >"$logs/asan.status"
  echo "time: sanitizer build took $((SECONDS - started)) s"
  started=$SECONDS
  env "${asan_environment[@]}" ctest --test-dir "$asan_dir" --output-on-failure --timeout 600 \
    -j "$test_jobs" && echo passed >>"$logs/asan.status"
  echo "time: sanitizer tests took $((SECONDS - started)) s"
) >"$logs/asan" 2>&1 &
asan_pipeline=$!

failed=()
if cmake -S . -B "$build_dir" "${build_options[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DZANOMI_BUILD_BENCHMARKS=ON >/dev/null \
   && cmake --build "$build_dir"; then
  phase_done "build (sanitizer build alongside)"
  if ! ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j "$test_jobs"; then
    failed+=("the test suite")
  fi
  phase_done "tests (sanitizer build or tests alongside)"
else
  echo "FAIL: the build failed"
  failed+=("the build")
fi

wait "$asan_pipeline"
echo "---- the sanitizer build ($asan_dir) and its suite ----"
cat "$logs/asan"
if ! grep -qx built "$logs/asan.status" 2>/dev/null; then
  tail -n 80 "$logs/asan-build" 2>/dev/null
  failed+=("the sanitizer build (so neither the sanitizer suite nor fuzzing ran)")
elif ! grep -qx passed "$logs/asan.status"; then
  failed+=("the sanitizer suite")
fi
phase_done "sanitizer build and tests, rest"
# What the sanitizer side took on its own clock, for the summary.
while read -r _ _ what _ seconds _; do
  phase_times+=("$(printf '  %-42s %4d s' "(alongside) sanitizer $what" "$seconds")")
done < <(grep '^time: sanitizer ' "$logs/asan")

# Fuzzing: every target from its seed corpus, 20 seconds each on a processor of its own, once
# nothing else runs; fuzz/run.sh <target> <seconds> runs one for longer.
if grep -qx built "$logs/asan.status" 2>/dev/null; then
  if ! ZANOMI_FUZZ_BUILD=$asan_dir fuzz/run.sh all "${ZANOMI_FUZZ_SECONDS:-20}"; then
    failed+=("fuzzing")
  fi
  phase_done "fuzzing"
fi

printf 'time: %s\n' "${phase_times[@]}"

if ((${#failed[@]} == 0)); then
  echo "PASS: the whole test suite passed, also with sanitizers, and fuzzing found nothing"
  exit 0
fi
echo "FAIL: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g') failed (see above)"
exit 1
