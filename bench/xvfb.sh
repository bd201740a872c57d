# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash

# A private Xvfb display for the benchmarks, sourced by them: start_xvfb starts it on a
# display number the server picks itself and exports DISPLAY once it takes connections;
# stop_xvfb ends it.

xvfb_pid=
xvfb_dir=

start_xvfb() {
  xvfb_dir=$(mktemp -d)
  mkfifo "$xvfb_dir/display"
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset \
    3>"$xvfb_dir/display" 2>"$xvfb_dir/log" &
  xvfb_pid=$!
  # The server writes its display number into the pipe once it takes connections; the pipe
  # ends empty should it end without one.
  local number=
  read -r -t 30 number <"$xvfb_dir/display" || true
  if [[ -z $number ]]; then
    echo "Xvfb did not start: $(cat "$xvfb_dir/log")" >&2
    return 1
  fi
  export DISPLAY=:$number
}

stop_xvfb() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  [[ -n $xvfb_dir ]] && rm -rf "$xvfb_dir"
  return 0
}
