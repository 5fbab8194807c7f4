#!/usr/bin/env bash
# Runs a test's command within the limit that ctest hands the test (TAVRILON_TEST_TIME_LIMIT,
# whole seconds already on the suite's time scale: cmake/TimeLimits.cmake). When the limit runs
# out, it says which test ran out, after how long, on which time scale, and what was still
# running, process by process (what the test was waiting for), then ends all of it: ctest's own
# kill would say only "Timeout". Without the variable (the command run by hand) it runs the
# command and nothing more.
#   within_limit.sh COMMAND [ARGS...]
# Exits with the command's status, or 124 when the limit ran out.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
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
ticks=$(getconf CLK_TCK)
session_processes() {
  local entry stat fields uptime command_line
  read -r uptime _ </proc/uptime
  for entry in /proc/[0-9]*; do
    read -r stat 2>/dev/null <"$entry/stat" || continue
    # The fields after the command name, which is in parentheses and may hold spaces.
    read -ra fields <<<"${stat##*) }"
    # fields[0] is the state (Z: ended, not yet reaped), fields[3] the session, fields[19] the
    # start time in clock ticks after boot.
    [ "${fields[3]}" = "$command_pid" ] && [ "${fields[0]}" != Z ] || continue
    command_line=$(tr '\0' ' ' 2>/dev/null <"$entry/cmdline") || continue
    printf '  %s, running %d s: %s\n' "${entry#/proc/}" \
      $((${uptime%.*} - fields[19] / ticks)) "$command_line"
  done
}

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
