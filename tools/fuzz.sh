#!/usr/bin/env bash
# Builds the state fuzzer with Clang (coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer on every library) and runs it for a bounded time;
# prints the number of inputs run. Undefined behaviour counts as a crash.
# Needs Debian's clang and libclang-rt-14-dev. FUZZ_SECONDS overrides the 60 s.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALUNE_WERROR=OFF -DCORVALUNE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" >/dev/null
cmake --build "$build_dir" --target corvalune_fuzz_state

corpus="$build_dir/fuzz-corpus/state"
mkdir -p "$corpus"
log="$build_dir/fuzz-state.log"
# A seed: the default blob (seven little-endian doubles and the bypass word).
printf '%b' '\x9a\x99\x99\x99\x99\x99\xe9\x3f\x9a\x99\x99\x99\x99\x99\xd9\x3f\x66\x66\x66\x66\x66\x66\xe6\x3f\x00\x00\x00\x00\x00\x00\xe0\x3f\x00\x00\x00\x00\x00\x00\xe0\x3f\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xf0\x3f\x00\x00\x00\x00' \
  > "$corpus/defaults"

status=0
"$build_dir/tests/fuzz/corvalune_fuzz_state" -max_total_time="$seconds" -max_len=256 \
  -artifact_prefix="$build_dir/" "$corpus" >"$log" 2>&1 || status=$?
runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | grep -Eo '[0-9]+' | tail -1 || true)
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "state fuzzer failed (exit $status); the input is in $build_dir/crash-*" >&2
  exit "$status"
fi
echo "state fuzzer: ${runs:-0} inputs executed in ${seconds} s"
