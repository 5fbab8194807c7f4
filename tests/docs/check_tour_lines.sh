#!/usr/bin/env bash
# Checks that the line numbers which docs/tour.md quotes from script/compare's output are the
# ones script/compare prints after the tour's changes: each quoted call is looked up in the file
# it is quoted from (the first line that has it), less the lines that the tour's change deletes
# above it. A number in the tour goes stale whenever the gallery's source moves; this says which
# one and what it is now. The tour quotes no other line number.
#   check_tour_lines.sh ROOT
set -euo pipefail
root=$(realpath "${1:?usage: check_tour_lines.sh ROOT}")
tour="$root/docs/tour.md"

# One row per quote: the text before the number | the file the number is a line of | the text
# that finds the call there | the lines that the tour's change deletes above it.
quotes=(
  # stippleFactor = 2: the stipple calls differ from the description's; no line moves.
  "glLineStipple(2, 0x0101) from scene/gallery.cpp line |scene/gallery.cpp|glLineStipple(|0"
  "glLineStipple(2, 0x00FF) from scene/gallery.cpp line |scene/gallery.cpp|glLineStipple(|0"
  # drawLineStrip()'s glEnd(); deleted: the line loop's glBegin is one line up.
  "glBegin(GL_LINE_LOOP) from scene/gallery.cpp line |scene/gallery.cpp|glBegin(GL_LINE_LOOP)|1"
)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
for row in "${quotes[@]}"; do
  IFS='|' read -r quoted file text deleted_above <<<"$row"
  found=$(grep -nF -m 1 -- "$text" "$root/$file" | cut -d: -f1) || true
  if [ -z "$found" ]; then
    fail "$file has no line with $text"
    continue
  fi
  expected=$((found - deleted_above))
  tour_lines=$(grep -nF -- "$quoted" "$tour" | cut -d: -f1) || true
  if [ -z "$tour_lines" ]; then
    fail "docs/tour.md no longer quotes \"$quoted...\""
    continue
  fi
  for tour_line in $tour_lines; do
    line=$(sed -n "${tour_line}p" "$tour")
    rest=${line#*"$quoted"}
    said=${rest%%[^0-9]*}
    if [ "$said" != "$expected" ]; then
      fail "docs/tour.md:$tour_line quotes \"$quoted$said\"; after the tour's change" \
        "script/compare prints line $expected"
    fi
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS: the line numbers that docs/tour.md quotes are the ones script/compare prints"
