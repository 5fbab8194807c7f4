#!/usr/bin/env bash
# Checks the link checker itself on two small trees: fixtures/sound, whose every link leads
# somewhere (in the ways a page may write one) and which must pass; and fixtures/broken, whose
# every link is broken in a way of its own, and for which the checker must fail and report
# exactly the lines of fixtures/broken/expected.txt, no more and no fewer.
#   check_links_test.sh CHECK_LINKS FIXTURES_DIR
set -euo pipefail
checker=${1:?usage: check_links_test.sh CHECK_LINKS FIXTURES_DIR}
fixtures=${2:?usage: check_links_test.sh CHECK_LINKS FIXTURES_DIR}
failures=0

status=0
output=$(bash "$checker" "$fixtures/sound" 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: the checker rejects the sound fixture (status $status):"
  echo "$output"
  failures=$((failures + 1))
fi

status=0
output=$(bash "$checker" "$fixtures/broken" 2>&1) || status=$?
if [ "$status" -ne 1 ]; then
  echo "FAIL: the checker gives status $status on the broken fixture, not 1"
  failures=$((failures + 1))
fi
if ! difference=$(diff "$fixtures/broken/expected.txt" - <<<"$output"); then
  echo "FAIL: the checker's report on the broken fixture is not the expected one"
  echo "(< expected, > reported):"
  echo "$difference"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS: the checker passes the sound fixture and reports each broken link of the other"
