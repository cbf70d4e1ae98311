#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the viewer; arguments go to the
# program (for instance -m to run a second instance, -zmq for the remote-command server).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

exec build/release/program/OvelioDurozi "$@"
