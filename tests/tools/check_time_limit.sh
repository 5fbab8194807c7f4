#!/usr/bin/env bash
# Checks tools/time-limit, through which the scripts take their limits from the table of limits
# (harness/processes/time_limits.h): every name that a script of the tree asks it for is a limit
# of the table, a limit comes out in seconds times the scale, and a name not in the table fails.
#   check_time_limit.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?usage: check_time_limit.sh SOURCE_DIR}
tool="$source_dir/tools/time-limit"
failures=0

# The names the scripts ask for: each use is `time-limit" NAME` or `time-limit NAME`.
names=$(grep -rhoE --exclude=time-limit --exclude=check_time_limit.sh 'time-limit"? [A-Za-z]+' \
  "$source_dir/tools" "$source_dir/tests" "$source_dir/script" | awk '{print $2}' | sort -u)
if [ -z "$names" ]; then
  echo "FAIL: no script asks tools/time-limit for a limit"
  failures=$((failures + 1))
fi
for name in $names; do
  status=0
  output=$(TAVRILON_TIME_SCALE=1 "$tool" "$name" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [[ ! $output =~ ^[1-9][0-9]*$ ]]; then
    echo "FAIL: tools/time-limit $name gives status $status and '$output', not whole seconds"
    failures=$((failures + 1))
  fi
done

# The Windows checks' 60 s, a lost server's 2 s and the 1 s after q, on a scale of 3.
for expected in "underWineLimit 180" "lostServerLimit 6" "quitWork 3"; do
  name=${expected% *}
  output=$(TAVRILON_TIME_SCALE=3 "$tool" "$name")
  if [ "$output" != "${expected#* }" ]; then
    echo "FAIL: tools/time-limit $name on a time scale of 3 gives '$output', not ${expected#* }"
    failures=$((failures + 1))
  fi
done

status=0
"$tool" noSuchLimit >/dev/null 2>&1 || status=$?
if [ "$status" -ne 2 ]; then
  echo "FAIL: tools/time-limit on a name not in the table gives status $status, not 2"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "PASS: tools/time-limit reads every limit the scripts ask for"
