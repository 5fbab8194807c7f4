#!/usr/bin/env bash
# Smoke test: the real program starts in a private X server, opens its 600 x 600 window,
# draws, and ends with status 0 on q, printing nothing on either stream.
#   start_and_quit.sh PATH/TO/tavrilon
set -euo pipefail
binary=$1
tools_dir="$(cd "$(dirname "$0")/../../tools" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {
  # Runs inside the private server.
  "$binary" -geometry +0+0 >"$work/stdout" 2>"$work/stderr" &
  local pid=$!
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^OpenGL Tavrilon$' | head -n 1)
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
  timeout 10 tail --pid="$pid" -f /dev/null || { echo "FAIL: still running after q"; kill "$pid"; return 1; }
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: exit status $status after q, expected 0"
    return 1
  fi
}
export -f check
export binary work

"$tools_dir/with-xvfb" bash -c check

if [ -s "$work/stdout" ] || [ -s "$work/stderr" ]; then
  echo "FAIL: the program printed something:"
  cat "$work/stdout" "$work/stderr"
  exit 1
fi
echo "PASS: started, drew a 600x600 window, quit with status 0 on q, printed nothing"
