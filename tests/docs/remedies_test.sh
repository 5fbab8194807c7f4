#!/usr/bin/env bash
# Checks that what make pictures' check and tools/quadrant-lists say of the docs names the fix for
# its cause. A tour table that has lost a row is said first, with how to correct the table, and
# never with make pictures, which would take the row's element out of every list; a list of what
# each quadrant shows changed by hand is said with the table's first column, where the change goes.
#   remedies_test.sh SOURCE_DIR FIXTURES_DIR
set -euo pipefail
usage="usage: remedies_test.sh SOURCE_DIR FIXTURES_DIR"
source_dir=${1:?$usage}
fixtures=${2:?$usage}
failures=0
fail() { # WORDS...: one failure, counted
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A table that fails its test: the check stops at it (the program, the label tool and the calls
# tool are never run: /bin/false stands for each).
status=0
output=$(bash "$source_dir/tools/remake-pictures" --check /bin/false /bin/false /bin/false \
  "$fixtures/failing_table_test.sh" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "make pictures' check gives status $status on a failing table, not 1"
case $(head -n 1 <<<"$output") in
  "FAIL: docs/tour.md's table "*) ;;
  *) fail "make pictures' check does not open with the tour's table:" ;;
esac
grep -qF "  docs/tour.md's table has no row drawn by drawLineStrip()" <<<"$output" ||
  fail "make pictures' check does not give the table test's message"
grep -q '^correct the table first' <<<"$output" ||
  fail "make pictures' check does not say to correct the table first"
! grep -q 'meant to stay, run make pictures' <<<"$output" ||
  fail "make pictures' check tells to run make pictures on a table that has lost a row"
[ "$failures" -eq 0 ] || echo "$output"

# The places that list what each quadrant shows, copied as they are (which must pass), then with
# the README's list changed by hand.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for file in docs/tour.md README.md app/main.cpp scene/gallery.cpp packaging/tavrilon.1.in \
  packaging/org.example.tavrilon.metainfo.xml; do
  mkdir -p "$work/tree/$(dirname "$file")"
  cp "$source_dir/$file" "$work/tree/$file"
done
status=0
output=$(bash "$source_dir/tools/quadrant-lists" --check "$work/tree" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "tools/quadrant-lists --check fails on a copy of the tree: $output"
sed -i 's/^- upper left: /- upper left: a circle, /' "$work/tree/README.md"
status=0
output=$(bash "$source_dir/tools/quadrant-lists" --check "$work/tree" 2>&1) || status=$?
[ "$status" -eq 1 ] ||
  fail "tools/quadrant-lists --check gives status $status on a list changed by hand, not 1"
expected="README.md: what each quadrant shows is not what docs/tour.md's table says (the list is"
expected+=" made from the table's first column: a change meant for the list goes there)"
[ "$(head -n 1 <<<"$output")" = "$expected" ] ||
  fail "tools/quadrant-lists --check on a list changed by hand says: $output"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS: a table that has lost a row is said first, with its fix; a list changed by hand" \
  "is said with the table's first column"
