#!/usr/bin/env bash
# Checks that the line numbers which docs/tour.md quotes from script/compare's output are the
# ones script/compare prints after the tour's changes: each quoted call is looked up in the file
# it is quoted from (the first line that has it), less the lines that the tour's change deletes
# above it. A number in the tour goes stale whenever the gallery's source or the call fixture
# moves; this says which one and what it is now.
#   check_tour_lines.sh ROOT
set -euo pipefail
root=$(realpath "${1:?usage: check_tour_lines.sh ROOT}")
tour="$root/docs/tour.md"

# One row per quote: the text before the number | the file the number is a line of | the text
# that finds the call there | the lines that the tour's change deletes above it (less those it
# adds) | which of the tour's lines with that text it is, where the tour quotes it after more
# than one change (1 the first, ...; every one if left out).
quotes=(
  # stippleFactor = 2: the first stipple call differs from the fixture's; no line moves.
  "(expected_frame.calls line |tests/trace/expected_frame.calls|glLineStipple(1, 0x0101)|0"
  "glLineStipple(2, 0x0101) from scene/gallery.cpp line |scene/gallery.cpp|glLineStipple(|0"
  # drawLineStrip()'s glEnd(); deleted: the line loop's glBegin is one line up.
  "glBegin(GL_LINE_LOOP) from scene/gallery.cpp line |scene/gallery.cpp|glBegin(GL_LINE_LOOP)|1"
  # When nothing shows. The crash: glVertex3fv(nullptr) in place of the first point's vertex.
  "in drawPoints() at scene/gallery.cpp line |scene/gallery.cpp|glVertex3f(0.1f, 0.1f, 0.0f)|0|1"
  "called from drawGallery() at scene/gallery.cpp line |scene/gallery.cpp|    drawPoints();|0"
  "called from display() at scene/display.cpp line |scene/display.cpp|    drawGallery();|0"
  "called from main() at app/main.cpp line |app/main.cpp|    glutMainLoop();|0"
  # The endless loop: two lines come before its vertex in place of the first point's.
  "in drawPoints() at scene/gallery.cpp line |scene/gallery.cpp|glVertex3f(0.1f, 0.1f, 0.0f)|-2|2"
  # The polygon's glEnd(); deleted, below its glBegin; the frame's glFlush.
  "glBegin(GL_POLYGON) from scene/gallery.cpp line |scene/gallery.cpp|glBegin(GL_POLYGON)|0"
  "the glFlush() from scene/display.cpp line |scene/display.cpp|    glFlush();|0"
  # GLUT_DOUBLE: the window's creation and the display mode.
  "glXChooseFBConfig from app/main.cpp line |app/main.cpp|glutCreateWindow(|0"
  "The display mode is set at app/main.cpp line |app/main.cpp|glutInitDisplayMode(|0"
  # GL_TRIANGLES given a fourth vertex, after its third.
  "glBegin(GL_TRIANGLES) from scene/gallery.cpp line |scene/gallery.cpp|glBegin(GL_TRIANGLES)|0"
  "glVertex3f(0.4, 0.8, 0) from scene/gallery.cpp line |scene/gallery.cpp|glVertex3f(0.35f, 0.6f, 0.0f)|-1"
)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
for row in "${quotes[@]}"; do
  IFS='|' read -r quoted file text deleted_above occurrence <<<"$row"
  found=$(grep -nF -m 1 -- "$text" "$root/$file" | cut -d: -f1) || true
  if [ -z "$found" ]; then
    fail "$file has no line with $text"
    continue
  fi
  expected=$((found - deleted_above))
  tour_lines=$(grep -nF -- "$quoted" "$tour" | cut -d: -f1) || true
  if [ -n "$occurrence" ]; then
    tour_lines=$(echo "$tour_lines" | sed -n "${occurrence}p")
  fi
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
