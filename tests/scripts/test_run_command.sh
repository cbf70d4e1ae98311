#!/usr/bin/env bash
# The run command (scripts/run.sh) on a release build that is made already: it runs no build step
# (its build, with nothing to do, says nothing), and it ends with 0 when the program ends normally
# (a termination signal it hears ends it as Quit does, with the program's exit code 1) and with
# the program's own status otherwise. SOURCE is the top of the tree; the program runs on an X
# server of the test's own, from a copy of the release build's program folder
# (OV_RUN_PROGRAM_FOLDER: the user's settings and rooms are never touched), with frame memories of
# a name of its own, removed afterwards (the killed program leaves its own).
set -euo pipefail
top=$1
cd "$top"
# When this script is killed before its cleanup (a time-out's SIGKILL runs no trap), the leftover
# guard removes the folder and the frame memories and ends the X server and the run command's
# group. It runs in a session of its own, outside this script's process tree; its channel closes
# when this shell ends, for the programs that outlive a moment are started without it.
exec {guard}> >(exec setsid bash "$top/tests/support/leftover_guard.sh" >/dev/null 2>&1)
work=$(mktemp -d)
echo "folder $work" >&"$guard"
memories=ov-run-command-script-$$
echo "memories $memories-" >&"$guard"
xvfb=""
runner=""
. "$top/tests/support/leftover_guard_reaped.sh"

cleanup() {
  if [ -n "$runner" ]; then
    # The run command runs in a process group of its own: it, its server and its program.
    kill -TERM -- "-$runner" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$runner" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$runner" 2>/dev/null || true
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "/dev/shm/$memories-"*
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# As the other program tests have theirs: a display number drawn far above those that other
# servers take first, no reset when its last client leaves (the program would find it
# restarting), listening on the abstract socket alone (nothing left in /tmp), ready once it has
# written its number; in a session of its own, which the guard ends.
start_xvfb() {
  for _ in $(seq 1 10); do
    : >"$work/display"
    setsid Xvfb ":$((1000 + RANDOM % 29000))" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix \
      -noreset 3>"$work/display" >/dev/null 2>&1 {guard}>&- &
    xvfb=$!
    echo "server $xvfb" >&"$guard"
    for _ in $(seq 1 200); do
      if [ -s "$work/display" ]; then
        DISPLAY=":$(tr -d '\n' <"$work/display")"
        export DISPLAY
        return 0
      fi
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    # That number was taken: another one.
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    group_reaped "$xvfb"
    xvfb=""
  done
  return 1
}
if ! start_xvfb; then
  echo "no X server could be had"
  exit 1
fi
mkdir -p "$work/home" "$work/tmp"
mkdir -m 700 "$work/runtime"
# The program folder as the build makes it, without the user's settings and rooms; mktemp's folder
# above it is private, or the plug-ins and the transform would be refused.
mkdir -p "$work/program/durozi"
find build/release/program -mindepth 1 -maxdepth 1 ! -name Ovelio.ini ! -name durozi \
  -exec cp -a -t "$work/program" {} +

# Starts the run command, waits for the program's main window (not its splash), sends the program
# SIGNAL and sets status to the run command's status. Not run in a subshell: the cleanup must
# reach the run command.
status=""
run_and_end_with() {
  local signal=$1 log=$2 pid=""
  # setsid: a process group of its own, which the cleanup ends whole.
  env -u OV_REGISTRY_FILE HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
    TMPDIR="$work/tmp" OV_SHARED_FRAME_NAME="$memories" OV_RUN_PROGRAM_FOLDER="$work/program" \
    setsid bash scripts/run.sh -m >"$log" 2>&1 {guard}>&- &
  runner=$!
  echo "group $runner" >&"$guard"
  for _ in $(seq 1 1200); do
    pid=$(pgrep -P "$runner" -x OvelioDurozi || true)
    if [ -n "$pid" ] && xdotool search --all --pid "$pid" --name '^Ovelio,' >/dev/null 2>&1; then break; fi
    pid=""
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$pid" ]; then
    echo "the program's main window did not appear; the run command said:"
    cat "$log"
    exit 1
  fi
  kill "-$signal" "$pid"
  status=0
  wait "$runner" || status=$?
  group_reaped "$runner"
  runner=""
}

run_and_end_with TERM "$work/normal.log"
if grep -Eq '(Building|Linking) [A-Z]+ ' "$work/normal.log"; then
  echo "the run command compiled or linked again:"
  grep -E '(Building|Linking) [A-Z]+ ' "$work/normal.log" | head -n 5
  exit 1
fi
# Nor any other step: a build with nothing to do runs none, and says nothing.
if grep -Eq '^\[[0-9]+/[0-9]+\] |^ninja: ' "$work/normal.log"; then
  echo "the run command's build, with nothing to do, said:"
  grep -E '^\[[0-9]+/[0-9]+\] |^ninja: ' "$work/normal.log" | head -n 5
  exit 1
fi
if [ "$status" != 0 ]; then
  echo "after a normal end of the program the run command ended with $status, not 0"
  exit 1
fi
run_and_end_with KILL "$work/killed.log"
if [ "$status" != 137 ]; then
  echo "after the program was killed the run command ended with $status, not 137 (passed on)"
  exit 1
fi
echo "the run command built nothing, ended with 0 after a normal end and passed on 137"
