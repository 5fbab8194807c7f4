#!/usr/bin/env bash
# Smoke test: the real program starts in a private X server, opens its 600 x 600 window,
# draws, and ends with status 0 on q, printing nothing on either stream.
#   start_and_quit.sh PATH/TO/tavrilon
set -euo pipefail
binary=$1
tools_dir="$(cd "$(dirname "$0")/../../tools" && pwd)"
# How long the window may take to appear, and the program to end after q: 10 s on a fast
# machine, on the suite's time scale.
patience=$("$tools_dir/time-scale" --seconds 10)
patience_note="$patience s (time scale ${TAVRILON_TIME_SCALE:-1}, TAVRILON_TIME_SCALE)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {
  # Runs inside the private server.
  "$binary" -geometry +0+0 >"$work/stdout" 2>"$work/stderr" &
  local pid=$!
  local window
  if ! window=$(timeout "$patience" xdotool search --sync --onlyvisible \
    --name '^OpenGL Tavrilon$' | head -n 1) || [ -z "$window" ]; then
    echo "FAIL: no window titled 'OpenGL Tavrilon' in $patience_note"
    kill "$pid"
    return 1
  fi
  local size
  size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
  if [ "$size" != "600x600" ]; then
    echo "FAIL: window is $size, expected 600x600"
    kill "$pid"
    return 1
  fi
  # The program quits on the key press, so sending the release fails: that is expected.
  xdotool key --window "$window" q >/dev/null 2>&1 || true
  local status=0
  timeout "$patience" tail --pid="$pid" -f /dev/null || {
    echo "FAIL: still running $patience_note after q"
    kill "$pid"
    return 1
  }
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: exit status $status after q, expected 0"
    return 1
  fi
}
export -f check
export binary work patience patience_note

"$tools_dir/with-xvfb" bash -c check

if [ -s "$work/stdout" ] || [ -s "$work/stderr" ]; then
  echo "FAIL: the program printed something:"
  cat "$work/stdout" "$work/stderr"
  exit 1
fi
echo "PASS: started, drew a 600x600 window, quit with status 0 on q, printed nothing"
