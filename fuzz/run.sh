#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the fuzz targets with clang and runs them with their seed corpora.
#
#   fuzz/run.sh <target> [seconds]     one target, 300 s unless told (e.g. an hour: 3600)
#   fuzz/run.sh all [seconds]          every target, 20 s each unless told, as many at a
#                                      time as there are processors (or ZANOMI_FUZZ_JOBS)
#   fuzz/run.sh --merge <target>       fold what earlier runs found into the seed corpus
#
# The targets are those fuzz/CMakeLists.txt declares (zanomi_fuzz_target). Seeds
# live in fuzz/corpus/<target> and are only read; new inputs a run finds go to
# build-asan/corpus/<target>. A finding (crash, sanitizer report, broken property, an input
# running over 10 s) stops the target, keeps the input in build-asan/findings/<target>/ and
# makes this script fail; replay it with build-asan/<target>_fuzz <file>.
#
# The targets are built in the sanitizer build, build-asan (the "sanitize" preset of
# CMakePresets.json, which ./test.sh uses too); ZANOMI_FUZZ_BUILD names another tree configured
# with -DZANOMI_BUILD_FUZZERS=ON instead.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

build_dir=${ZANOMI_FUZZ_BUILD:-build-asan}
targets=() # as the build names them, once it is built

usage() {
  # The comment block under the licence header, up to the first command.
  sed -n '/^# Builds the fuzz targets/,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

build() {
  if [[ -z ${ZANOMI_FUZZ_BUILD:-} ]]; then
    cmake --preset sanitize >"$build_dir.configure.log" 2>&1 \
      || { cat "$build_dir.configure.log" >&2; echo "fuzz: configuring failed" >&2; return 1; }
    rm -f "$build_dir.configure.log"
    cmake --build --preset fuzz || { echo "fuzz: the build failed" >&2; return 1; }
  else
    cmake --build "$build_dir" --target zanomi_fuzzers \
      || { echo "fuzz: the build failed (is $build_dir configured with -DZANOMI_BUILD_FUZZERS=ON?)" >&2; return 1; }
  fi
  mapfile -t targets <"$build_dir/fuzz-targets.txt"
}

known() {
  [[ -x $build_dir/$1_fuzz ]]
}

run_one() {
  local target=$1 seconds=$2 work findings log rc runs
  work=$build_dir/corpus/$target
  findings=$build_dir/findings/$target
  log=$build_dir/logs/$target.log
  mkdir -p -- "$work" "$findings" "$(dirname "$log")"
  "$build_dir/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=512 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "fuzz/corpus/$target" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log" | tail -n 1)
  if ((rc != 0)); then
    tail -n 60 -- "$log" >&2
    echo "fuzz $target: FINDING after ${runs:-an unknown number of runs} (input kept in $findings/, log $log)"
    return 1
  fi
  echo "fuzz $target: ${runs:-? runs}, no findings"
}

merge() {
  local target=$1
  known "$target" || { echo "fuzz: no target $target" >&2; return 2; }
  "$build_dir/${target}_fuzz" -merge=1 -max_len=512 "fuzz/corpus/$target" "$build_dir/corpus/$target"
}

[[ $# -ge 1 ]] || usage
case $1 in
  -h | --help) usage ;;
  --merge)
    [[ $# -eq 2 ]] || usage
    build && merge "$2"
    exit
    ;;
esac

target=$1
if [[ $target == all ]]; then
  seconds=${2:-20}
else
  seconds=${2:-300}
fi
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage
build || exit 1

status=0
if [[ $target == all ]]; then
  # One target per processor at a time: each runs single-threaded for its full time.
  parallel=${ZANOMI_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}
  [[ $parallel =~ ^[1-9][0-9]*$ ]] || usage
  running=0
  for t in "${targets[@]}"; do
    known "$t" || continue
    if ((running >= parallel)); then
      wait -n || status=1
      ((running--))
    fi
    run_one "$t" "$seconds" &
    ((running++))
  done
  while ((running > 0)); do
    wait -n || status=1
    ((running--))
  done
else
  known "$target" || { echo "fuzz: no target $target (have: ${targets[*]})" >&2; exit 2; }
  run_one "$target" "$seconds" || status=1
fi
exit "$status"
