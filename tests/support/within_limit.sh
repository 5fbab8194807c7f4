#!/usr/bin/env bash
# Runs a test's command within the limit that ctest hands the test (TAVRILON_TEST_TIME_LIMIT,
# whole seconds already on the suite's time scale: cmake/TimeLimits.cmake). When the limit runs
# out, it says which test ran out, after how long, on which time scale, and what was still
# running, process by process (what the test was waiting for), then ends all of it: ctest's own
# kill would say only "Timeout". Without the variable (the command run by hand) it runs the
# command and nothing more.
#   within_limit.sh --processes PROCESS_LIST COMMAND [ARGS...]
# PROCESS_LIST is the build's tools/process_list, which reads the process table. Exits with the
# command's status, or 124 when the limit ran out.
set -euo pipefail

if [ $# -lt 3 ] || [ "$1" != --processes ]; then
  echo "usage: $0 --processes PROCESS_LIST COMMAND [ARGS...]" >&2
  exit 2
fi
process_list=$2
shift 2
limit=${TAVRILON_TEST_TIME_LIMIT:-}
if [ -z "$limit" ]; then
  exec "$@"
fi
if [[ ! $limit =~ ^[1-9][0-9]*$ ]]; then
  echo "$0: TAVRILON_TEST_TIME_LIMIT=$limit: a test's time limit is a whole number of seconds" >&2
  exit 2
fi
scale=${TAVRILON_TIME_SCALE:-1}
name=${TAVRILON_TEST_NAME:-$1}

# The command leads a session of its own (setsid runs it in place, this script's background job
# not being a group leader), so that everything it starts, whatever process group it makes, can be
# found afterwards by its session.
setsid "$@" &
command_pid=$!
sleep "$limit" &
timer_pid=$!

# The processes of the command's session, one line each: pid, seconds running, command line.
session_processes() { "$process_list" --session "$command_pid"; }

# Ends every process of the session: TERM, then KILL for what is left after a moment.
end_session() {
  local signal pids
  for signal in TERM KILL; do
    pids=$(session_processes | awk '{ sub(",", "", $1); print $1 }')
    [ -z "$pids" ] && return
    # Unquoted: one PID a word.
    # shellcheck disable=SC2086
    kill "-$signal" $pids 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      [ -z "$(session_processes)" ] && return
      sleep 0.2
    done
  done
}

status=0
ended=
wait -n -p ended "$command_pid" "$timer_pid" || status=$?
if [ "$ended" = "$command_pid" ]; then
  kill "$timer_pid" 2>/dev/null || true
  wait "$timer_pid" 2>/dev/null || true
  exit "$status"
fi

if [ "$scale" = 1 ]; then
  described="$limit s (time scale 1, TAVRILON_TIME_SCALE)"
else
  described="$limit s ($((limit / scale)) s × time scale $scale, TAVRILON_TIME_SCALE)"
fi
echo "$name: gave up after $described, the test's whole limit: the machine is too slow for" \
  "that limit (a larger time scale gives it more), or a program stopped answering. Still" \
  "running then:" >&2
session_processes >&2
end_session
wait "$command_pid" 2>/dev/null || true
exit 124
