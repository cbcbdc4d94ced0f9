#!/usr/bin/env bash
# The naming rule of .clang-tidy (non-public data members are camelBack with a trailing
# underscore) over the project's own sources, from the compile database of a configured build
# (default build/dev), JOBS files at a time. The test suite's own files are left out: their
# fixtures' protected members are the test bodies' shared names, in gtest's style.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=${1:-build/dev}
sources="^$PWD/(app|engine|framework|host|platform|screens|stations|tools|bench)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg=-w "$sources" >"$log" 2>&1; then
  grep -E 'error:|warning:' "$log" | sort -u
  echo "tidy: naming rule broken (see above)"
  exit 1
fi
echo "tidy: the naming rule holds"
