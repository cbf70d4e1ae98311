#!/usr/bin/env bash
# The run command (scripts/run.sh) on a release build that is made already: it compiles nothing
# again, and it ends with 0 when the program ends normally (a termination signal it hears ends
# it as Quit does, with the program's exit code 1) and with the program's own status otherwise.
# SOURCE is the top of the tree; the program runs on an X server of the test's own.
set -euo pipefail
top=$1
cd "$top"
work=$(mktemp -d)
xvfb=""
runner=""

cleanup() {
  if [ -n "$runner" ]; then
    pkill -KILL -P "$runner" -x OvelioDurozi 2>/dev/null || true
    kill "$runner" 2>/dev/null || true
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
mkdir -p "$work/home"

# Starts the run command, waits for the program's window, sends the program SIGNAL and prints
# the run command's status.
run_and_end_with() {
  local signal=$1 log=$2 pid="" status=0
  HOME="$work/home" XDG_RUNTIME_DIR="" bash scripts/run.sh -m >"$log" 2>&1 &
  runner=$!
  for _ in $(seq 1 1200); do
    pid=$(pgrep -P "$runner" -x OvelioDurozi || true)
    if [ -n "$pid" ] && xdotool search --pid "$pid" --name '^Ovelio,' >/dev/null 2>&1; then break; fi
    kill -0 "$runner" 2>/dev/null || break
    pid=""
    sleep 0.1
  done
  if [ -z "$pid" ]; then
    echo "the program's window did not appear; the run command said:" >&2
    cat "$log" >&2
    return 1
  fi
  kill "-$signal" "$pid"
  wait "$runner" || status=$?
  runner=""
  echo "$status"
}

status=$(run_and_end_with TERM "$work/normal.log")
if grep -q 'Building CXX object' "$work/normal.log"; then
  echo "the run command compiled again:"
  grep 'Building CXX object' "$work/normal.log" | head -n 5
  exit 1
fi
if [ "$status" != 0 ]; then
  echo "after a normal end of the program the run command ended with $status, not 0"
  exit 1
fi
status=$(run_and_end_with KILL "$work/killed.log")
if [ "$status" != 137 ]; then
  echo "after the program was killed the run command ended with $status, not 137 (passed on)"
  exit 1
fi
echo "the run command compiled nothing, ended with 0 after a normal end and passed on 137"
