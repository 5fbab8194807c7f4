#!/usr/bin/env bash
# The include checker on small trees made here, each with one fault, and on one without: it must
# pass the clean tree and fail each faulty one, naming the file and line (or the two files or
# folders) at fault.
#   check_includes_test.sh CHECKER
set -euo pipefail

checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree of two layers: low/ at the bottom, high/ above it, which may include it.
make_tree() {
  local tree=$work/$1
  mkdir -p "$tree/low" "$tree/high"
  cat >"$tree/layers.txt" <<'TABLE'
# layer | files and folders | may include
low     | low/              |
high    | high/             | low
TABLE
  printf '#pragma once\n' >"$tree/low/base.h"
  printf '#include "base.h"\n' >"$tree/low/base.cpp"
  printf '#pragma once\n#include "base.h"\n' >"$tree/high/top.h"
  printf '#include "top.h"\n\n#include "base.h"\n' >"$tree/high/top.cpp"
  echo "$tree"
}

# expect NAME STATUS TEXT...: the checker on tree NAME ends with STATUS and says each TEXT.
expect() {
  local name=$1 status=$2 said actual=0
  shift 2
  said=$(bash "$checker" "$work/$name" "$work/$name/layers.txt" 2>&1) || actual=$?
  if [ "$actual" != "$status" ]; then
    echo "FAIL $name: status $actual, expected $status; it said:"$'\n'"$said"
    failures=$((failures + 1))
    return
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$said"; then
      echo "FAIL $name: did not say \"$text\"; it said:"$'\n'"$said"
      failures=$((failures + 1))
      return
    fi
  done
  echo "ok   $name"
}

make_tree clean >/dev/null
expect clean 0 "each within the layers"

tree=$(make_tree upward)
printf '#include "base.h"\n\n#include "top.h"\n' >"$tree/low/base.cpp"
expect upward 1 "low/base.cpp:3: includes high/top.h, of layer high, which layer low may not include"

tree=$(make_tree each_other)
printf '#pragma once\n#include "twin.h"\n' >"$tree/low/base.h"
printf '#pragma once\n' >"$tree/low/twin.h"
printf '#include "twin.h"\n#include "base.h"\n' >"$tree/low/twin.cpp"
expect each_other 1 "low/base and low/twin include each other" "low/base.h:2: includes low/twin.h" \
  "low/twin.cpp:2: includes low/base.h"

tree=$(make_tree folders)
mkdir -p "$tree/low/inner"
printf '# layer | files and folders | may include\nlow | low/ low/inner/ |\nhigh | high/ | low\n' \
  >"$tree/layers.txt"
printf '#pragma once\n#include "base.h"\n' >"$tree/low/inner/part.h"
printf '#include "base.h"\n#include "inner/part.h"\n' >"$tree/low/base.cpp"
expect folders 1 "low/ and low/inner/ include each other" "low/base.cpp:2: includes low/inner/part.h"

tree=$(make_tree unlisted)
mkdir -p "$tree/other"
printf '#include "base.h"\n' >"$tree/other/stray.cpp"
expect unlisted 1 "other/stray.cpp: in no layer"

tree=$(make_tree table_upward)
printf '# layer | files and folders | may include\nlow | low/ | high\nhigh | high/ | low\n' \
  >"$tree/layers.txt"
expect table_upward 1 "layer low may include high, which is no layer below it"

if [ "$failures" -ne 0 ]; then
  echo "$failures of the checker's cases failed"
  exit 1
fi
echo "every case of the checker holds"
