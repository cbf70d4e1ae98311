#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the viewer; arguments go to the
# program (for instance -m to run a second instance, -zmq for the remote-command server).
#
# Before it starts a viewer, it registers the video transform of the program folder for the user
# who runs it (ov_regsvr, quiet when it succeeds): the build registered it only for the user who
# built it, and a user without it would see no network camera.
#
# While no room of network cameras is configured (no file in the program folder's durozi/ but
# the demonstration room's), the demonstration plays: the test media server starts on
# 127.0.0.1, the room "Demonstration" names its camera "demo", the settings select that room and
# camera, and the server stops when the viewer ends.
#
# While a viewer runs already, the command says so and ends, unless the program would run beside
# it (-m, or an existing file named): then the demonstration gets a server of its own, the
# command leaves the settings alone, and the room file goes back as it was when this viewer ends,
# so that the first viewer's room names its own server again. That viewer still writes its own
# settings (its window's place, its mode) into the shared Ovelio.ini when it ends, as every
# viewer does.
#
# OV_RUN_PROGRAM_FOLDER, for the tests: the program folder to run instead of the release build's
# (a copy of it, with rooms and settings of its own); the release build is still made, and its
# tools are used.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/media_server_port.sh

bash scripts/install.sh
cmake --preset release >/dev/null
# Only what a run needs: the program, its library, the plug-ins, the video transform, the tools
# beside them and the help pages. The tests and the benchmark are left to scripts/test.sh.
program_targets=(OvelioDurozi ovdll pluginFaussesCouleurs pluginContours pluginNagao pluginTableauVert
  QNRClientVideoFilter ov_regsvr ov_test_media_server ov_help_pages ov_instance_running)
# A build with nothing to do prints nothing: the second run's message stays its only line.
build_plan=$(cmake --build --preset release --target "${program_targets[@]}" -- -n)
if [ "$build_plan" != "ninja: no work to do." ]; then
  cmake --build --preset release -j "$(nproc)" --target "${program_targets[@]}"
fi

program=${OV_RUN_PROGRAM_FOLDER:-build/release/program}
rooms=$program/durozi
demo_room=Demonstration
demo_alias=demo

mkdir -p "$rooms"
# The program ends with exit code 1 when it ends normally (Quit, its window closed, a termination
# signal heard); the command then ends with 0. Every other code is passed on.
run_program() {
  local status=0
  "$program/OvelioDurozi" "$@" || status=$?
  if [ "$status" -eq 1 ]; then status=0; fi
  return "$status"
}

# Whether the program, given these arguments, runs beside a viewer that runs already (its own
# rule): a line that begins with "-" and holds "-m" among its first eight words ("-z" takes the
# word after it; "-h" ends the program at once by itself), or a line that names an existing file.
runs_beside_another() {
  local line="$*" words i
  case $line in
    -*)
      read -ra words <<<"$line"
      for ((i = 0; i < ${#words[@]} && i < 8; i++)); do
        case ${words[i]} in
          -m | -h) return 0 ;;
          -z) i=$((i + 1)) ;;
        esac
      done
      return 1
      ;;
    \"*) line=${line#\"} && line=${line%?} ;;
  esac
  [ -n "$line" ] && [ -e "$line" ] && [ ! -d "$line" ]
}

# A viewer that runs already keeps its room and settings: the program started here would end at
# once and silently, and the demonstration set up below would name a server that stops with it.
already_running=0
if build/release/tools/ov_instance_running; then
  already_running=1
  if ! runs_beside_another "$@"; then
    echo "run: Ovelio is running already; to start a second one beside it: bash scripts/run.sh -m" >&2
    exit 0
  fi
fi

# The transform of this program folder, in this user's registry (the build registered it only
# for the user who built it): quiet, and the same entries again when they are there already. A
# refusal says why in one line, and the viewer starts all the same (its files and local cameras
# need no transform).
"$program/ov_regsvr" "$program/libQNRClientVideoFilter.so" >/dev/null || true

if [ -n "$(find "$rooms" -maxdepth 1 -type f -name '*.txt' ! -name "$demo_room.txt" -print -quit)" ]; then
  run_program "$@"
  exit
fi

room_file=$rooms/$demo_room.txt
room_written=0
room_text() { printf '%s 127.0.0.1:%s 0 1\r\n' "$demo_alias" "$port"; }
# Beside a running viewer: its room file as it was, put back when this run ends.
room_before=""
if [ "$already_running" = 1 ] && [ -f "$room_file" ]; then
  room_before=$(mktemp)
  cp "$room_file" "$room_before"
fi

server_output=$(mktemp)
build/release/tools/ov_test_media_server --codec h264 --width 1280 --height 720 --fps 25 >"$server_output" &
server=$!
stop_server() {
  # The room before the server: the running viewer never reads a room whose server has stopped.
  # Put back only while it is still this run's: nobody wrote another since.
  if [ -n "$room_before" ]; then
    if [ "$room_written" = 1 ] && room_text | cmp -s - "$room_file"; then cp "$room_before" "$room_file"; fi
    rm -f "$room_before"
  fi
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$server_output"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

port=$(media_server_port "$server_output" "$server")
if [ -z "$port" ]; then
  echo "run: the test media server did not start" >&2
  exit 1
fi
echo "run: demonstration camera $demo_alias on rtsp://127.0.0.1:$port/$demo_alias"
room_text >"$room_file"
room_written=1

if [ "$already_running" = 1 ]; then
  run_program "$@"
  exit
fi

# The room and camera of the next start: [Client] "config reseau active" and "alias actif" in
# Ovelio.ini (CR LF lines; sections and keys matched without regard to letter case).
settings=$program/Ovelio.ini
touch "$settings"
awk -v room="$demo_room" -v alias="$demo_alias" '
  function keys() { printf "config reseau active=%s\r\nalias actif=%s\r\n", room, alias }
  { sub(/\r$/, "") }
  /^[ \t]*\[/ {
    client = tolower($0) ~ /^[ \t]*\[client\][ \t]*$/
    printf "%s\r\n", $0
    if (client && !seen) { seen = 1; keys() }
    next
  }
  client && tolower($0) ~ /^[ \t]*(config reseau active|alias actif)[ \t]*=/ { next }
  { printf "%s\r\n", $0 }
  END { if (!seen) { printf "[Client]\r\n"; keys() } }
' "$settings" >"$settings.new"
mv "$settings.new" "$settings"

run_program "$@"
