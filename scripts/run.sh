#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the viewer; arguments go to the
# program (for instance -m to run a second instance, -zmq for the remote-command server).
#
# While no room of network cameras is configured (no file in the program folder's durozi/ but
# the demonstration room's), the demonstration plays: the test media server starts on
# 127.0.0.1, the room "Demonstration" names its camera "demo", the settings select that room and
# camera, and the server stops when the viewer ends.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/media_server_port.sh

bash scripts/install.sh
cmake --preset release >/dev/null
# Only what a run needs: the program, its library, the plug-ins, the video transform, the tools
# beside them and the help pages. The tests and the benchmark are left to scripts/test.sh.
program_targets=(OvelioDurozi ovdll pluginFaussesCouleurs pluginContours pluginNagao pluginTableauVert
  QNRClientVideoFilter ov_regsvr ov_test_media_server ov_help_pages)
cmake --build --preset release -j "$(nproc)" --target "${program_targets[@]}"

program=build/release/program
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

if [ -n "$(find "$rooms" -maxdepth 1 -type f -name '*.txt' ! -name "$demo_room.txt" -print -quit)" ]; then
  run_program "$@"
  exit
fi

server_output=$(mktemp)
build/release/tools/ov_test_media_server --codec h264 --width 1280 --height 720 --fps 25 >"$server_output" &
server=$!
stop_server() {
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
printf '%s 127.0.0.1:%s 0 1\r\n' "$demo_alias" "$port" >"$rooms/$demo_room.txt"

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
