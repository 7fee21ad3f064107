#!/usr/bin/env bash
# Runs every test of the build in build/, then every test again in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the concurrency stress
# test under ThreadSanitizer; exits non-zero on any failure or sanitizer
# report. Arguments go to both ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"

# The fuzzers run for a bounded time each (FUZZ_SECONDS, 60 by default; 0 skips them).
if [ "${FUZZ_SECONDS:-60}" != 0 ]; then
  ./tools/fuzz.sh
fi

# The sanitizer build (SANITIZE_BUILD_DIR, build-asan by default; SANITIZE=0
# skips it). Every target is instrumented, the bundle and the JUCE host too; the
# fuzzer has its own sanitizer build above and the benchmarks are left out.
if [ "${SANITIZE:-1}" != 0 ]; then
  sanitize_dir=${SANITIZE_BUILD_DIR:-build-asan}
  cmake -S . -B "$sanitize_dir" -G Ninja -DCORVALUNE_SANITIZE=address,undefined \
    -DCORVALUNE_BUILD_BENCH=OFF -DCORVALUNE_WERROR="${CORVALUNE_WERROR:-ON}" \
    -DCORVALUNE_REQUIRE_JUCE="${CORVALUNE_REQUIRE_JUCE:-ON}"
  cmake --build "$sanitize_dir"
  # Any report aborts the process (child processes too), so the test fails;
  # leaks are reported when a test program exits. Options given by the caller
  # come last and win.
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
    ctest --test-dir "$sanitize_dir" --output-on-failure -j "$(nproc)" "$@"
fi

# The concurrency stress test in a ThreadSanitizer build (TSAN_BUILD_DIR,
# build-tsan by default; STRESS_SECONDS=0 skips it). Only the bundle and the
# test are built. The test calls one instance from every host thread at once
# for STRESS_SECONDS (45 by default, whole seconds); the first report ends it
# with exit code 66, and the timeout ends a run that hangs (a deadlock).
stress_seconds=${STRESS_SECONDS:-45}
if [ "$stress_seconds" != 0 ]; then
  tsan_dir=${TSAN_BUILD_DIR:-build-tsan}
  cmake -S . -B "$tsan_dir" -G Ninja -DCORVALUNE_SANITIZE=thread \
    -DCORVALUNE_BUILD_BENCH=OFF -DCORVALUNE_WERROR="${CORVALUNE_WERROR:-ON}"
  cmake --build "$tsan_dir" --target Corvalune corvalune_stress_tests
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4:exitcode=66${TSAN_OPTIONS:+:$TSAN_OPTIONS}" \
  CORVALUNE_STRESS_SECONDS="$stress_seconds" \
    timeout "$((stress_seconds + 300))" "$tsan_dir/tests/stress/corvalune_stress_tests"
fi
