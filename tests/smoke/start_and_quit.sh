#!/usr/bin/env bash
# Smoke test: the real program starts in a private X server, opens its 600 x 600 window,
# draws, and ends with status 0 on q, printing nothing on either stream.
#   start_and_quit.sh PATH/TO/tavrilon
set -euo pipefail
binary=$1
tools_dir="$(cd "$(dirname "$0")/../../tools" && pwd)"
# How long the window may take to appear, and the program to end after q.
patience=$("$tools_dir/time-limit" scriptWindowLimit)
patience_note="$patience s (time scale ${TAVRILON_TIME_SCALE:-1}, TAVRILON_TIME_SCALE)"
# How much processor time the program may use after q before it counts as stuck, in clock ticks.
quit_work=$(($("$tools_dir/time-limit" quitWork) * $(getconf CLK_TCK)))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# work_ticks PID: the processor time that the process's main thread has used, in clock ticks.
work_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/task/$1/stat" 2>/dev/null || echo 0
}

check() {
  # Runs inside the private server.
  "$binary" -geometry +0+0 >"$work/stdout" 2>"$work/stderr" &
  local pid=$!
  local window="" status=0
  # Up to the patience for the window, but not a moment longer than the program lives.
  local deadline=$((SECONDS + patience))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" || status=$?
      echo "FAIL: the program ended (status $status) before it showed its window"
      return 1
    fi
    window=$(xdotool search --onlyvisible --name '^OpenGL Tavrilon$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "FAIL: no window titled \"OpenGL Tavrilon\" appeared in $patience_note"
    kill "$pid"
    return 1
  fi
  local size
  size=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/^ *Geometry: //p' || true)
  if [ "$size" != "600x600" ]; then
    echo "FAIL: window is $size, expected 600x600"
    kill "$pid"
    return 1
  fi
  # The program quits on the key press, so sending the release fails: that is expected. It ends
  # at once; one that goes on working for a second of processor time after q (on the time scale:
  # an emulated processor takes many times as much for the same work) is stuck, in a frame that
  # never ends, say; and the patience is given to one that the machine keeps slow.
  local before
  before=$(work_ticks "$pid")
  xdotool key --window "$window" q >/dev/null 2>&1 || true
  deadline=$((SECONDS + patience))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || break
    if [ $(($(work_ticks "$pid") - before)) -ge "$quit_work" ]; then
      echo "FAIL: still running after q, and working on"
      kill "$pid"
      return 1
    fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: still running $patience_note after q"
    kill "$pid"
    return 1
  fi
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: exit status $status after q, expected 0"
    return 1
  fi
}
export -f check work_ticks
export binary work patience patience_note quit_work

"$tools_dir/with-xvfb" bash -c check

if [ -s "$work/stdout" ] || [ -s "$work/stderr" ]; then
  echo "FAIL: the program printed something:"
  cat "$work/stdout" "$work/stderr"
  exit 1
fi
echo "PASS: started, drew a 600x600 window, quit with status 0 on q, printed nothing"
