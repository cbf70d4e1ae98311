#!/usr/bin/env bash
# CPU use of the viewer while it shows a network camera, against a plain GStreamer decode of the
# same stream: the test media server plays an H.264 scene at 25 frames a second on 127.0.0.1,
# encoded once for both clients, the two run side by side (other work on the machine weighs on
# both alike) and the CPU seconds each used over SECONDS seconds (default 20; user + system
# time, from /proc/PID/stat) are printed with their ratio.
#
#   bash scripts/measure_cpu.sh [SECONDS] [SIZE] [RUNS]
#
# SIZE is the scene's size: 720p, 1080p (the default), 4k, or WIDTHxHEIGHT. RUNS (default 1)
# repeats the measurement, each run with a server, a reference and a viewer of its own, and
# ends with the ratio's mean, lowest and highest value over the runs.
#
# Needs the release build (build/release) and xvfb-run; OV_PROGRAM_DIR names another program
# folder to measure (a copy of an older build, for instance). The viewer runs from a copy of its
# program folder, so the build's own settings and rooms stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/media_server_port.sh

seconds=${1:-20}
size=${2:-1080p}
runs=${3:-1}
case "$size" in
  720p) width=1280 height=720 ;;
  1080p) width=1920 height=1080 ;;
  4k|4K|2160p) width=3840 height=2160 ;;
  *x*) width=${size%x*} height=${size#*x} ;;
  *) echo "measure_cpu: unknown size $size (720p, 1080p, 4k or WIDTHxHEIGHT)" >&2; exit 2 ;;
esac
[[ "$seconds" =~ ^[1-9][0-9]*$ && "$runs" =~ ^[1-9][0-9]*$ && "$width" =~ ^[1-9][0-9]*$ &&
   "$height" =~ ^[1-9][0-9]*$ ]] || { echo "usage: measure_cpu.sh [SECONDS] [SIZE] [RUNS]" >&2; exit 2; }

build=build/release
program=${OV_PROGRAM_DIR:-$build/program}
server_bin=$build/tools/ov_test_media_server
for f in "$program/OvelioDurozi" "$server_bin"; do
  [ -x "$f" ] || { echo "measure_cpu: $f is missing, build the release preset first" >&2; exit 1; }
done

ticks=$(getconf CLK_TCK)
# utime + stime of a process (all its threads), in clock ticks: fields 14 and 15 of
# /proc/PID/stat, counted after the command name's closing parenthesis.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  stat=${stat##*) }
  set -- $stat
  echo $(( ${12} + ${13} ))
}

work=""
server=""
LAUNCHED=()
stop_run() {
  if [ ${#LAUNCHED[@]} -gt 0 ]; then
    kill -TERM "${LAUNCHED[@]}" 2>/dev/null || true
    wait "${LAUNCHED[@]}" 2>/dev/null || true
  fi
  LAUNCHED=()
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  server=""
  if [ -n "$work" ]; then rm -rf "$work" || true; fi
  work=""
}
trap stop_run EXIT
trap 'exit 130' INT TERM

# Starts a command in the background; sets PID to the process whose command line matches the
# extended regular expression $1 (the command itself, or the program a wrapper started).
PID=""
launch() {
  local match=$1 name=$2
  shift 2
  "$@" >"$work/$name.out" 2>&1 &
  LAUNCHED+=("$!")
  PID=""
  for _ in $(seq 1 100); do
    PID=$(pgrep -n -f "$match" || true)
    [ -n "$PID" ] && return 0
    sleep 0.1
  done
  echo "measure_cpu: $name did not start" >&2
  cat "$work/$name.out" >&2
  return 1
}

# One run: sets RESULT to "REFERENCE_TICKS VIEWER_TICKS"; fails when the viewer does not start
# (its X server can lose the race for a display number to another one starting meanwhile).
RESULT=""
measure_once() {
  work=$(mktemp -d)
  "$server_bin" --codec h264 --width "$width" --height "$height" --fps 25 --shared 1 >"$work/server.out" \
    2>"$work/server.err" &
  server=$!
  local port
  port=$(media_server_port "$work/server.out" "$server")
  [ -n "$port" ] || { echo "measure_cpu: the test media server did not start" >&2; cat "$work/server.err" >&2; exit 1; }
  local alias=bench
  local location="rtsp://127.0.0.1:$port/$alias"

  # The reference: decode and convert to BGR, nothing else.
  launch "^gst-launch-1.0 rtspsrc location=$location" gst \
    gst-launch-1.0 rtspsrc "location=$location" protocols=tcp latency=200 ! decodebin ! \
    videoconvert ! video/x-raw,format=BGR ! fakesink sync=false
  local gst=$PID

  # The viewer, from a copy of its program folder with a room that names the camera; its video
  # transform registered in a registry file of the run's own, its shared frame memory under a
  # name of its own: a viewer running meanwhile is not disturbed.
  cp -r "$program" "$work/program"
  mkdir -p "$work/program/durozi"
  printf '%s 127.0.0.1:%s 0 1\r\n' "$alias" "$port" >"$work/program/durozi/Measure.txt"
  printf '[Client]\r\nconfig reseau active=Measure\r\nalias actif=%s\r\n' "$alias" >"$work/program/Ovelio.ini"
  export OV_REGISTRY_FILE="$work/registry.reg"
  export OV_SHARED_FRAME_NAME="UMBufMap-measure-$$"
  "$work/program/ov_regsvr" "$work/program/libQNRClientVideoFilter.so" >/dev/null
  if ! launch "^$work/program/OvelioDurozi" viewer xvfb-run -a "$work/program/OvelioDurozi" -m; then
    stop_run
    return 1
  fi
  local viewer=$PID
  sleep 1
  if ! kill -0 "$viewer" 2>/dev/null; then
    echo "measure_cpu: the viewer ended at once:" >&2
    cat "$work/viewer.out" >&2
    stop_run
    return 1
  fi

  # Both run at once, so that the other work on the machine weighs on both alike; the span
  # starts once the connections are made and the first frames are through.
  sleep 3
  local gst_before viewer_before
  gst_before=$(cpu_ticks "$gst")
  viewer_before=$(cpu_ticks "$viewer")
  sleep "$seconds"
  RESULT="$(( $(cpu_ticks "$gst") - gst_before )) $(( $(cpu_ticks "$viewer") - viewer_before ))"
  kill -TERM "$gst" "$viewer" 2>/dev/null || true
  # The viewer writes its settings as it closes: its folder goes once it has ended.
  for _ in $(seq 1 100); do
    kill -0 "$gst" 2>/dev/null || kill -0 "$viewer" 2>/dev/null || break
    sleep 0.1
  done
  stop_run
}

echo "scene ${width}x${height}, H.264 at 25 frames a second, $seconds s a run"
results=()
for run in $(seq 1 "$runs"); do
  for attempt in 1 2 3; do
    if measure_once; then break; fi
    [ "$attempt" -lt 3 ] || { echo "measure_cpu: the viewer did not start, three times" >&2; exit 1; }
    echo "measure_cpu: run $run again" >&2
  done
  results+=("$RESULT")
  set -- $RESULT
  awk -v run="$run" -v ref="$1" -v viewer="$2" -v hz="$ticks" -v s="$seconds" 'BEGIN {
    printf "run %d: gst-launch reference %.2f CPU s (%.0f %% of a core), viewer %.2f CPU s (%.0f %% of a core)",
      run, ref / hz, 100 * ref / hz / s, viewer / hz, 100 * viewer / hz / s
    if (ref > 0) printf ", ratio viewer / reference: %.2f", viewer / ref
    printf "\n"
  }'
done
if [ "$runs" -gt 1 ]; then
  printf '%s\n' "${results[@]}" | awk '$1 > 0 {
    r = $2 / $1; sum += r; n++
    if (n == 1 || r < lo) lo = r
    if (n == 1 || r > hi) hi = r
  } END {
    if (n > 0) printf "ratio viewer / reference over %d runs: mean %.2f (lowest %.2f, highest %.2f)\n", n, sum / n, lo, hi
  }'
fi
