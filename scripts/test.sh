#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the thread hand-over tests under
# ThreadSanitizer, then every test in the release build (the benchmark program is built too)
# and under AddressSanitizer + UndefinedBehaviorSanitizer; last, a smoke run of every fuzz
# target for a few seconds on its corpus (a target that no longer builds or fails at once).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install.sh

jobs=$(nproc)

for preset in tsan release asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset"
done

echo "== fuzz smoke run"
BUILD_JOBS=$jobs bash scripts/fuzz.sh 5
