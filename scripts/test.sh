#!/usr/bin/env bash
# The whole test suite: dependencies, a sanitizer build with warnings as errors, every test case
# in its own process with leak detection on, the naming rule and the formatting check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${JOBS:-$(nproc)}
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --preset dev -j "$jobs"
# The worker pool and the renderer's pictures painted by several threads, under ThreadSanitizer.
cmake --preset tsan >/dev/null
cmake --build build/tsan --target tests_engine -j "$jobs"
TSAN_OPTIONS="halt_on_error=1" build/tsan/tests/tests_engine \
    --gtest_filter='WorkerPool.*:*BandTest.*:RendererTest.*:*CoverTest.*:TextureTest.ARenderDecodesItsWaitingPicturesTogetherAsOneByOne' --gtest_brief=1
JOBS=$jobs scripts/tidy.sh
scripts/format.sh --check
