#!/usr/bin/env bash
# Smoke test: the real program starts in a private X server, opens its 600 x 600 window,
# draws, and ends with status 0 on q, printing nothing on either stream.
#   start_and_quit.sh PATH/TO/tavrilon PATH/TO/gallery_screenshot
# The run is gallery_screenshot's (tools/gallery_screenshot.cpp, the harness's one run of the
# program): it fails, saying why, if the program ends before it has drawn, shows no window, never
# draws the axes, or does not end with status 0 on q (one that goes on working after q is stuck,
# and is ended from outside); what the program writes, it writes on the same streams.
set -euo pipefail
binary=$1
screenshot_tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
"$screenshot_tool" "$binary" "$work/window.png" >"$work/stdout" 2>"$work/stderr" || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: $(cat "$work/stdout" "$work/stderr")"
  exit 1
fi
# The picture is the whole window, as the X server holds it.
size=$(identify -format '%wx%h' "$work/window.png")
if [ "$size" != "600x600" ]; then
  echo "FAIL: window is $size, expected 600x600"
  exit 1
fi
if [ -s "$work/stdout" ] || [ -s "$work/stderr" ]; then
  echo "FAIL: the program printed something:"
  cat "$work/stdout" "$work/stderr"
  exit 1
fi
echo "PASS: started, drew a 600x600 window, quit with status 0 on q, printed nothing"
