#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

program=build/release/program/OvelioDurozi
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the image enhancement library: build/release/program/libovdll.so"
echo "The viewer program is not part of this build yet."
