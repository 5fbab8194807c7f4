#!/usr/bin/env bash
# The learner's command, gallery_compare (behind script/compare), held to what it must say, and
# the tools that make what script/compare, script/test --quick and the watch print of a build and
# of the tests.
#   check_compare.sh program GALLERY_COMPARE TAVRILON
#     the program as built must get status 0, "unchanged", and not one pixel marked in the
#     difference panel (run it with GALLIUM_DRIVER=softpipe for Mesa's other rasteriser); when
#     it does not, the command's report on the program is shown as it stands
#   check_compare.sh faults GALLERY_COMPARE FIXTURE_DIR SOURCE_DIR
#     the fixture programs built from tests/tools/ into FIXTURE_DIR, one fault each, must get
#     status 1 with the cause and its source line, and never the tracer's own output: an
#     unended batch (the GL error), a crash (the signal and the frames), a frame that never
#     finishes (where it was stuck, in display() or in a helper called after another), an
#     unended last batch and a double buffer never swapped (the window stays black, and what
#     stopped the frames), frames never cleared (the frame compared said to be the second, the
#     first being one with the start-up); a difference picture only where
#     the window showed one; each call as the program made it, without the tracer's notes
#   check_compare.sh build BUILD_MESSAGES FIXTURE_SOURCE
#     what tools/build-messages, which script/compare, script/test --quick and the watch print of
#     a build, makes of the real builds of tests/tools/build_fixture/: a compiler's error alone,
#     with its file and line; make's lines when a rule fails without a word; after a build that
#     succeeds, its warning alone; never a line of progress or a custom command's comment
#   check_compare.sh tests FAILED_TESTS FIXTURE_SOURCE
#     what tools/failed-tests, which script/test --quick prints after the report, makes of a real
#     ctest run of tests/tools/ctest_fixture/: ctest's count and one line for each failed test
#     (a parameterised test's cases on one), with its outcome; no line of any test's output, which
#     is in a file of its own for each failed test
set -euo pipefail

usage() {
  echo "usage: $0 program GALLERY_COMPARE TAVRILON" >&2
  echo "       $0 faults GALLERY_COMPARE FIXTURE_DIR SOURCE_DIR" >&2
  echo "       $0 build BUILD_MESSAGES FIXTURE_SOURCE" >&2
  echo "       $0 tests FAILED_TESTS FIXTURE_SOURCE" >&2
  exit 2
}
[ $# -ge 1 ] || usage
mode=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# fail WORDS...: one failure, its words joined into one message.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if [ "$mode" = program ]; then
  [ $# -eq 2 ] || usage
  compare=$1
  program=$2
  status=0
  "$compare" "$program" "$work/difference.png" >"$work/report.txt" 2>&1 || status=$?
  echo "gallery_compare on the program as built ($program):"
  cat "$work/report.txt"
  if grep -qE '^GL calls: the (first|second) frame departs from the gallery' "$work/report.txt"; then
    # The program and its description disagree: every picture check fails for that one cause.
    fail "the program's GL calls are not the gallery's description's (above): the program" \
      "(scene/gallery.cpp) and the description (harness/gallery/gallery_description.cpp) must say the same"
  elif [ "$status" -ne 0 ] || ! grep -q '^unchanged: ' "$work/report.txt"; then
    fail "the program as built is not the gallery, by script/compare's report above (status $status)"
  else
    # The difference panel is the third of three 600-pixel panels with 8-pixel gaps: black where
    # nothing is drawn, grey where the drawing is as expected, and no colour that marks a fault.
    colours=$(convert "$work/difference.png" -crop 600x600+1216+0 +repage -depth 8 \
      -unique-colors txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' ')
    [ "$colours" = "#000000 #505050 " ] ||
      fail "the report says unchanged, but the difference panel holds colours $colours"
  fi
  [ "$failures" -eq 0 ]
  exit
fi

if [ "$mode" = build ]; then
  [ $# -eq 2 ] || usage
  messages_tool=$1
  cp -r "$2" "$work/source"
  # The build's own lines: progress and custom commands' comments, make's and CMake's.
  builds_own='^(\[ *[0-9]+%\] |g?make(\[[0-9]+\])?: |-- |Scanning dependencies )'
  # build FAULT OUTCOME: builds the fixture with the fault, which must end as OUTCOME
  # (succeeded or failed); what the tool prints of its log goes to $work/FAULT.txt.
  build() {
    local fault=$1 outcome=$2 status=0
    cmake -S "$work/source" -B "$work/build-$fault" -DFAULT="$fault" >/dev/null
    cmake --build "$work/build-$fault" -j "$(nproc)" >"$work/$fault.log" 2>&1 || status=$?
    local ended=succeeded
    [ "$status" -eq 0 ] || ended=failed
    if [ "$ended" != "$outcome" ]; then
      fail "the fixture with FAULT=$fault did not build as it should have ($outcome):" \
        "$(cat "$work/$fault.log")"
    fi
    bash "$messages_tool" "$outcome" "$work/source" "$work/$fault.log" >"$work/$fault.txt"
  }
  # shows FAULT REGEX WHAT: what the tool printed of the build has a line that matches.
  shows() {
    grep -qE -- "$2" "$work/$1.txt" ||
      fail "FAULT=$1: tools/build-messages did not print $3; it printed:" "$(cat "$work/$1.txt")"
  }
  # hides FAULT REGEX WHAT: ... and none that matches.
  hides() {
    ! grep -qE -- "$2" "$work/$1.txt" ||
      fail "FAULT=$1: tools/build-messages printed $3:" "$(grep -E -- "$2" "$work/$1.txt")"
  }
  build compiler failed
  shows compiler "^broken\.cpp:$(grep -n 'left open' "$work/source/broken.cpp" | cut -d: -f1):[0-9]+: error: " \
    "the compiler's error at broken.cpp's line, its path from the fixture's root"
  hides compiler "$builds_own" "a line of the build's own, which only says again that it failed"
  hides compiler ': In function ' "the line that introduces the compiler's message"
  build rule failed
  shows rule '^g?make(\[[0-9]+\])?: \*\*\* .*failing' "make's saying which rule failed"
  hides rule '^\[ *[0-9]+%\] ' "a line of progress"
  build none succeeded
  shows none '^warned\.cpp:[0-9]+:[0-9]+: warning: ' "the compiler's warning"
  hides none "$builds_own" "a line of the build's own"
  hides none 'Compressing' "a custom command's comment"
  [ "$failures" -eq 0 ] && echo "tools/build-messages printed what the compiler said, and only that"
  [ "$failures" -eq 0 ]
  exit
fi

if [ "$mode" = tests ]; then
  [ $# -eq 2 ] || usage
  cmake -S "$2" -B "$work/build" >/dev/null
  ctest --test-dir "$work/build" --output-on-failure -j 4 >"$work/ctest.txt" 2>&1 || true
  bash "$1" "$work/ctest.txt" "$work/build/Testing/Temporary/LastTest.log" "$work/outputs" \
    "$work/ctest.log" >"$work/printed.txt"
  # says LINE: what the tool printed has the line, whole.
  says() {
    grep -qxF -- "$1" "$work/printed.txt" ||
      fail "tools/failed-tests did not print the line \"$1\"; it printed:" "$(cat "$work/printed.txt")"
  }
  says "  17% tests passed, 5 tests failed out of 6"
  says "    fails_at_length (Failed)"
  says "    Window/Resized.Stretches: 3 cases (Wide, Tall, Square)"
  says "    runs_out_of_time (Timeout)"
  says "  ctest's whole log: $work/ctest.log"
  if grep -qE '^(the last line|[0-9]+|the case .*)$' "$work/printed.txt"; then
    fail "tools/failed-tests printed a test's output, which belongs in its file:" \
      "$(grep -E '^(the last line|[0-9]+|the case .*)$' "$work/printed.txt" | head -n 3)"
  fi
  [ "$(tail -n 1 "$work/outputs/fails_at_length.txt" 2>/dev/null)" = "the last line" ] &&
    [ "$(wc -l <"$work/outputs/fails_at_length.txt")" -eq 501 ] ||
    fail "$work/outputs/fails_at_length.txt does not hold the test's 501 lines of output"
  grep -qxF "the case Tall" "$work/outputs/Window_Resized.Stretches_Tall.txt" 2>/dev/null ||
    fail "$work/outputs/Window_Resized.Stretches_Tall.txt does not hold the case's output"
  [ ! -e "$work/outputs/passes.txt" ] || fail "the test that passed has a file of output"
  if [ "$failures" -ne 0 ]; then
    echo "ctest printed:"
    cat "$work/ctest.txt"
    exit 1
  fi
  echo "tools/failed-tests printed the count and the failed tests, and put their output in files"
  exit 0
fi

[ "$mode" = faults ] && [ $# -eq 3 ] || usage
compare=$1
fixtures=$2
source_dir=$3

# line FILE TEXT: the number of the line of tests/tools/FILE that holds TEXT.
line() {
  grep -nF -- "$2" "$source_dir/tests/tools/$1" | head -n 1 | cut -d: -f1
}

# run FIXTURE: runs the command on a fixture, with a stale difference picture in place; its
# report goes to $work/FIXTURE.txt and its status to $work/FIXTURE.status. Each run has a private
# X server of its own, so the fixtures run side by side.
run() {
  local fixture=$1 status=0
  echo "a stale picture" >"$work/$fixture.png"
  "$compare" "$fixtures/$fixture" "$work/$fixture.png" >"$work/$fixture.txt" 2>&1 || status=$?
  echo "$status" >"$work/$fixture.status"
}

# verdict FIXTURE PICTURE: what every fault's verdict must be: status 1, no line of the tracer's
# own, and a difference picture exactly when PICTURE is "picture".
verdict() {
  local fixture=$1 picture=$2 status
  status=$(cat "$work/$fixture.status")
  [ "$status" -eq 1 ] || fail "$fixture: status $status, not 1"
  if grep -q '^apitrace: \|glxtrace\.so' "$work/$fixture.txt"; then
    fail "$fixture: the tracer's own output is shown"
  fi
  # A call as the program made it, without the tracer's note on it ("glVertex2fv(NULL) //
  # incomplete" for the call that a crash cut short).
  if grep -qE '\) // [a-z]' "$work/$fixture.txt"; then
    fail "$fixture: a call is shown with the tracer's note after it:" \
      "$(grep -E '\) // [a-z]' "$work/$fixture.txt" | head -n 1)"
  fi
  if [ "$picture" = picture ]; then
    file "$work/$fixture.png" | grep -q 'PNG image data, 1816 x 600' ||
      fail "$fixture: no difference picture was written"
  elif [ -e "$work/$fixture.png" ]; then
    fail "$fixture: a difference picture is left, though the window showed no picture"
  fi
}

# expect FIXTURE TEXT: the report on the fixture holds the line TEXT, whole or in part.
expect() {
  grep -qF -- "$2" "$work/$1.txt" || fail "$1: no line with \"$2\""
}

for fixture in unended_batch crashing_frame endless_frame unended_last_batch double_buffer; do
  run "$fixture" &
done
wait

# The batch begun and never ended: the GL error, by name, with the call that raised it.
verdict unended_batch picture
expect unended_batch "GL_INVALID_OPERATION raised by glBegin(GL_POINTS) from tests/tools/unended_batch.cpp line $(line unended_batch.cpp 'glBegin(GL_POINTS);')"

# The crash: the signal by name, and the fixture's own frame, innermost first. (Built with the
# sanitizers, the fixture is ended by AddressSanitizer's run-time once apitrace has seen the
# signal: it "got" it, then.)
verdict crashing_frame none
if ! grep -qE '^the program (was killed by|got) signal 11 \(SIGSEGV' "$work/crashing_frame.txt"; then
  fail "crashing_frame: no line saying that the program was killed by signal 11 (SIGSEGV...)"
fi
crash_frame=$(grep -A1 -E '^the program (was killed by|got) signal' "$work/crashing_frame.txt" |
  sed -n 2p || true)
crash_line=$(line crashing_frame.cpp '// the crash')
[[ $crash_frame == *"in display() at tests/tools/crashing_frame.cpp line $crash_line" ]] ||
  fail "crashing_frame: the innermost frame is \"$crash_frame\", not display() at line $crash_line"
expect crashing_frame "its last call is glVertex2fv(NULL) from tests/tools/crashing_frame.cpp line $crash_line,"

# The endless frame: where it was stuck, the loop's line or its vertex's (whichever the program
# was at), and that it was ended.
verdict endless_frame picture
expect endless_frame "the first frame never finished"
loop_line=$(line endless_frame.cpp '// the endless loop')
stuck=$(grep -A1 'the first frame never finished' "$work/endless_frame.txt" | sed -n 2p || true)
if "$source_dir/tools/time-scale" --is-emulated; then
  # No debugger can look into a program that qemu-user emulates: it has no ptrace to give one.
  # That is said, and nothing else is.
  [[ $stuck == *"where it was is not known: eu-stack could not read its stack"*"qemu-user"* ]] ||
    fail "endless_frame, emulated by qemu-user: the program is said to be \"$stuck\", not to be where no debugger can see"
else
  [[ $stuck == *"in display() at tests/tools/endless_frame.cpp line $loop_line" ||
    $stuck == *"in display() at tests/tools/endless_frame.cpp line $((loop_line + 1))" ]] ||
    fail "endless_frame: the program is said to be \"$stuck\", not in display() at line $loop_line or $((loop_line + 1))"
fi
expect endless_frame "and has been ended from outside."
# Said once, as the frame that never finished: not also as a flush that the program leaves out.
if grep -qF -- "no call ever flushes a frame" "$work/endless_frame.txt"; then
  fail "endless_frame: the frame that never finished is also said to have no glFlush, which the program has"
fi

# The unended last batch: the window black, and the batch and the refused glFlush named.
verdict unended_last_batch picture
expect unended_last_batch "picture: the window stayed black"
expect unended_last_batch "glBegin(GL_TRIANGLES) from tests/tools/unended_last_batch.cpp line $(line unended_last_batch.cpp '// the batch left open') is not ended by the frame's end: OpenGL refuses the glFlush() from tests/tools/unended_last_batch.cpp line $(line unended_last_batch.cpp '// refused')"

# The double buffer: the window black, the request for it and the display mode named.
verdict double_buffer picture
expect double_buffer "picture: the window stayed black"
expect double_buffer "the window is double-buffered (glXChooseFBConfig from tests/tools/double_buffer.cpp line $(line double_buffer.cpp 'glutCreateWindow(') asks for GLX_DOUBLEBUFFER) and no call ever swaps its buffers"
expect double_buffer "The display mode is set at tests/tools/double_buffer.cpp line $(line double_buffer.cpp 'glutInitDisplayMode(')."

# The frames never flushed: the window black, and the clear that begins them named as what
# no glFlush follows.
run unflushed_frame
verdict unflushed_frame picture
expect unflushed_frame "picture: the window stayed black"
expect unflushed_frame "no call ever flushes a frame: the frames begun by glClear(GL_COLOR_BUFFER_BIT) from tests/tools/unflushed_frame.cpp line $(line unflushed_frame.cpp '// the frames begin here') end in no glFlush"

# The frame that waits forever in a helper called after another: the helper and its loop's line,
# called from display(), never the call that came before the wait.
run waiting_frame
verdict waiting_frame picture
expect waiting_frame "the first frame never finished"
wait_line=$(line waiting_frame.cpp '// the endless wait')
wait_call=$(line waiting_frame.cpp 'waitUntilReady();')
waiting=$(grep -A2 'the first frame never finished' "$work/waiting_frame.txt" | sed -n 2,3p || true)
if ! "$source_dir/tools/time-scale" --is-emulated; then
  [[ $waiting == *"in waitUntilReady() at tests/tools/waiting_frame.cpp line $wait_line"$'\n'*"called from display() at tests/tools/waiting_frame.cpp line $wait_call" ]] ||
    fail "waiting_frame: the program is said to be \"$waiting\", not in waitUntilReady() at line $wait_line called from display() at line $wait_call"
fi
expect waiting_frame "and has been ended from outside."

# The frames never cleared: the first is one with the start-up in the trace, so the second is
# compared, and the report says so, with the glClear that its set-up lacks.
run uncleared_frame
verdict uncleared_frame picture
expect uncleared_frame "GL calls: the second frame departs from the gallery's description (with no glClear, the first cannot be told from the program's start-up):"
expect uncleared_frame "the tests expect glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); glClear wipes the last frame"
if grep -qF -- "the first frame departs" "$work/uncleared_frame.txt"; then
  fail "uncleared_frame: the frame compared, the program's second, is said to be the first"
fi

if [ "$failures" -ne 0 ]; then
  for report in "$work"/*.txt; do
    echo
    echo "gallery_compare on the fixture $(basename "$report" .txt):"
    cat "$report"
  done
  exit 1
fi
echo "gallery_compare named the cause and its line for each fixture"
