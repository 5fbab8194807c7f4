#!/usr/bin/env bash
# Checks a built ELF program for Debian's hardening, reading it with readelf:
#   check_hardening.sh PROGRAM [PROBE EXPECT_FORTIFY]
# PROGRAM must be a position-independent executable with full RELRO and immediate binding.
# The stack protector and _FORTIFY_SOURCE only show in code that has a local array or a sized
# copy, and tavrilon has neither; so PROBE, a small program built with the same flags, must call
# __stack_chk_fail, and __memcpy_chk exactly when EXPECT_FORTIFY is 1.
set -euo pipefail
program=$1
probe=${2:-}
expect_fortify=${3:-0}

failures=0
check() {
  # check DESCRIPTION COMMAND...: runs the command quietly, says PASS or FAIL.
  local description=$1
  shift
  if "$@" >/dev/null 2>&1; then
    echo "PASS: $description"
  else
    echo "FAIL: $description"
    failures=$((failures + 1))
  fi
}
has() {
  # has PATTERN FILE: the file holds an extended-regex match.
  grep -Eq -- "$1" "$2"
}
lacks() {
  # lacks PATTERN FILE: the file holds no match.
  ! grep -Eq -- "$1" "$2"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readelf --file-header --wide "$program" >"$work/header"
readelf --dynamic --wide "$program" >"$work/dynamic"
readelf --program-headers --wide "$program" >"$work/segments"
readelf --section-headers --wide "$program" >"$work/sections"

echo "$program:"
check "position-independent: ELF type DYN" has '^ *Type: +DYN ' "$work/header"
check "position-independent: the PIE flag" has '\(FLAGS_1\).*Flags:.* PIE' "$work/dynamic"
check "RELRO: a GNU_RELRO segment" has '^ *GNU_RELRO ' "$work/segments"
check "immediate binding: BIND_NOW" has '\(FLAGS\).* BIND_NOW|\(FLAGS_1\).*Flags:.* NOW' "$work/dynamic"
# Lazy binding would need writable GOT slots resolved on first call: full RELRO has none.
check "full RELRO: no lazily bound PLT slots (.got.plt)" lacks '\.got\.plt' "$work/sections"

if [ -n "$probe" ]; then
  readelf --dyn-syms --wide "$probe" >"$work/probe-symbols"
  echo "$probe (same compiler flags):"
  check "stack protector: calls __stack_chk_fail" has ' __stack_chk_fail' "$work/probe-symbols"
  if [ "$expect_fortify" = 1 ]; then
    check "_FORTIFY_SOURCE: calls __memcpy_chk" has ' __memcpy_chk' "$work/probe-symbols"
  else
    check "no _FORTIFY_SOURCE in this configuration: no __memcpy_chk" lacks ' __memcpy_chk' \
      "$work/probe-symbols"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures hardening check(s) failed"
  exit 1
fi
