#!/usr/bin/env bash
# Configuring the tree a second time changes no build rule: a second build, or the run command's
# build after its configuration, compiles nothing again. SOURCE is the top of the tree.
set -euo pipefail
source_dir=$1
# The leftover guard removes the folder when this script is killed before its trap can (SIGKILL).
exec {guard}> >(exec setsid bash "$source_dir/tests/support/leftover_guard.sh" >/dev/null 2>&1)
work=$(mktemp -d)
echo "folder $work" >&"$guard"
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$work/build" -t commands >"$work/first"
cmake -S "$source_dir" -B "$work/build" >/dev/null
ninja -C "$work/build" -t commands >"$work/second"

if ! cmp -s "$work/first" "$work/second"; then
  echo "the second configuration changed $(diff "$work/first" "$work/second" | grep -c '^<') build rules, for instance:"
  diff "$work/first" "$work/second" | grep '^[<>]' | head -n 2 | cut -c 1-600
  exit 1
fi
echo "configured twice: the same $(wc -l <"$work/first") build rules"
