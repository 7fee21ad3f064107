#!/usr/bin/env bash
# Runs every test of the build in build/; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"

# The state fuzzer runs for a bounded time (FUZZ_SECONDS, 60 by default; 0 skips it).
if [ "${FUZZ_SECONDS:-60}" != 0 ]; then
  ./tools/fuzz.sh
fi
