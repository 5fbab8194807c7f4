#!/usr/bin/env bash
# The learner's command on programs whose verdict is known.
#   check_compare.sh GALLERY_COMPARE TAVRILON UNENDED_BATCH SOURCE_DIR
# - the unchanged program: status 0, "unchanged", and not one pixel marked in the difference
#   panel of its picture (run it with GALLIUM_DRIVER=softpipe for Mesa's other rasteriser);
# - a program with an unended batch: a non-zero status and the GL error named, with the call
#   that raised it and its source line.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 GALLERY_COMPARE TAVRILON UNENDED_BATCH SOURCE_DIR" >&2
  exit 2
fi
compare=$1
program=$2
unended=$3
source_dir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# The unchanged program.
status=0
"$compare" "$program" "$work/unchanged.png" >"$work/unchanged.txt" 2>&1 || status=$?
cat "$work/unchanged.txt"
if grep -q '^GL calls: the first frame departs from the gallery' "$work/unchanged.txt"; then
  # The program and its description disagree: every picture check fails for that one cause.
  fail "the program's GL calls are not the gallery's description's (above): the program" \
    "(scene/gallery.cpp) and the description (harness/gallery_description.cpp) must say the same"
elif [ "$status" -ne 0 ]; then
  fail "the unchanged program gave status $status"
fi
grep -q '^unchanged: ' "$work/unchanged.txt" || fail "the unchanged program is not called unchanged"
# The difference panel is the third of three 600-pixel panels with 8-pixel gaps: black where
# nothing is drawn, grey where the drawing is as expected, and no colour that marks a fault.
colours=$(convert "$work/unchanged.png" -crop 600x600+1216+0 +repage -depth 8 -unique-colors \
  txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' ')
[ "$colours" = "#000000 #505050 " ] || fail "the difference panel holds colours $colours"

# The unended batch: the error, by name, with the call that raised it and where.
line=$(grep -n 'glBegin(GL_POINTS);' "$source_dir/tests/tools/unended_batch.cpp" | cut -d: -f1)
status=0
"$compare" "$unended" "$work/unended.png" >"$work/unended.txt" 2>&1 || status=$?
cat "$work/unended.txt"
[ "$status" -ne 0 ] || fail "the unended batch gave status 0"
expected="GL_INVALID_OPERATION raised by glBegin(GL_POINTS) from tests/tools/unended_batch.cpp line $line"
grep -qF "$expected" "$work/unended.txt" || fail "no line \"$expected\""

[ "$failures" -eq 0 ]
