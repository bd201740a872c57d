#!/usr/bin/env bash
# Installs what is missing, builds Zanomi with its tests and runs the whole suite headless.
# The suite starts its own private CUPS scheduler; the machine's printers are never used.
set -uo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh --test || { echo "FAIL: could not install the packages"; exit 1; }

build_dir=build
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANOMI_BUILD_TESTS=ON -DZANOMI_BUILD_BENCHMARKS=ON >/dev/null \
  && cmake --build "$build_dir" \
  || { echo "FAIL: the build failed"; exit 1; }

export QT_QPA_PLATFORM=offscreen
if ctest --test-dir "$build_dir" --output-on-failure --timeout 300; then
  echo "PASS: the whole test suite passed"
  exit 0
fi
echo "FAIL: some tests failed (see above)"
exit 1
