#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the release build and
# under AddressSanitizer + UndefinedBehaviorSanitizer. The benchmark program is built too.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset"
done
