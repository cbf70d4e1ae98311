#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each for SECONDS seconds (default 10), one after another on one core, starting from
# its seed corpus fuzz/corpus/<name>. What a run discovers is kept in build/fuzz/corpus/<name>;
# an input that fails is written to build/fuzz/artifacts/ and ends the script with an error.
#
#   bash scripts/fuzz.sh [SECONDS] [NAME ...]    names: private_profile settings command_line library room_file bmp_file jpeg_file shared_frame remote_request send_keys lut_file
#
# FUZZ_JOBS=N runs N processes per target (use sparingly on a shared machine).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(private_profile settings command_line library room_file bmp_file jpeg_file shared_frame remote_request send_keys lut_file); fi
jobs=${FUZZ_JOBS:-1}

cmake --preset fuzz >/dev/null
# Only the targets (and what they link): the rest of platform/ is not fuzzed here.
cmake --build --preset fuzz -j "${BUILD_JOBS:-3}" --target "${targets[@]/#/fuzz_}"

mkdir -p build/fuzz/artifacts
failed=()
summary=()
for name in "${targets[@]}"; do
  binary=build/fuzz/fuzz/fuzz_$name
  seeds=fuzz/corpus/$name
  work=build/fuzz/corpus/$name
  if [ ! -x "$binary" ] || [ ! -d "$seeds" ]; then
    echo "fuzz: no target or seed corpus named $name" >&2
    exit 2
  fi
  mkdir -p "$work"
  log=build/fuzz/fuzz_$name.log
  echo "== fuzz_$name for ${seconds}s"
  extra=()
  if [ "$jobs" -gt 1 ]; then extra=(-jobs="$jobs" -workers="$jobs"); fi
  if "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="build/fuzz/artifacts/${name}-" "${extra[@]}" "$work" "$seeds" >"$log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    summary+=("fuzz_$name: ${runs:-?} executions in ${seconds}s")
  else
    tail -n 40 "$log" >&2
    failed+=("$name")
    summary+=("fuzz_$name: FAILED (log $log, input in build/fuzz/artifacts/)")
  fi
done

printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
