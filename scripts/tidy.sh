#!/usr/bin/env bash
# The naming rule of .clang-tidy (non-public data members are camelBack with a trailing
# underscore) over the project's own sources, from the compile database of a configured build
# (default build/dev), JOBS files at a time. Of the test suite only the shared support is
# checked: the test cases' fixtures keep gtest's plain protected names, which the test bodies
# use as their own.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=${1:-build/dev}
sources="^$PWD/(app|engine|framework|host|platform|screens|stations|tools|bench|tests/support)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg=-w "$sources" >"$log" 2>&1; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E 'error:|warning:' | sort -u || tail -n 20 "$log"
  echo "tidy: naming rule broken or clang-tidy failed (see above)"
  exit 1
fi
echo "tidy: the naming rule holds"
