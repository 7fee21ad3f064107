#!/usr/bin/env bash
# Builds the fuzzers with Clang (coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer on every library) and runs each for a bounded
# time: the state fuzzer (bytes as a state stream) and the host-call fuzzer
# (bytes as a sequence of host calls on one instance). Prints the number of
# inputs each ran. Undefined behaviour counts as a crash. Needs Debian's clang
# and libclang-rt-14-dev. FUZZ_SECONDS overrides the 60 s each.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The raster kit's pixel loops are left out of the coverage the search follows:
# they are not what it is after, and tracing them made up most of the time an
# instance takes to build (its editor's draw surface). They stay sanitized.
mkdir -p "$build_dir"
printf 'src:*/framework/platform/Raster.cpp\n' > "$build_dir/coverage-ignore.txt"
sanitize="$sanitize -fsanitize-coverage-ignorelist=$(cd "$build_dir" && pwd)/coverage-ignore.txt"

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALUNE_WERROR=OFF -DCORVALUNE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" >/dev/null
cmake --build "$build_dir" --target corvalune_fuzz_state corvalune_fuzz_host_calls

# run_fuzzer NAME MAX_LEN: runs build/tests/fuzz/corvalune_fuzz_NAME on its
# corpus (build-fuzz/fuzz-corpus/NAME); a finding is kept as build-fuzz/NAME-crash-*.
run_fuzzer() {
  local name=$1 max_len=$2
  local corpus="$build_dir/fuzz-corpus/$name" log="$build_dir/fuzz-$name.log" status=0
  mkdir -p "$corpus"
  "$build_dir/tests/fuzz/corvalune_fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" \
    -artifact_prefix="$build_dir/$name-" "$corpus" >"$log" 2>&1 || status=$?
  local runs
  runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | grep -Eo '[0-9]+' | tail -1 || true)
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "$name fuzzer failed (exit $status); the input is in $build_dir/$name-crash-*" >&2
    exit "$status"
  fi
  echo "$name fuzzer: ${runs:-0} inputs executed in ${seconds} s"
}

# A seed for the state fuzzer: the default blob (seven little-endian doubles
# and the bypass word).
mkdir -p "$build_dir/fuzz-corpus/state"
printf '%b' '\x9a\x99\x99\x99\x99\x99\xe9\x3f\x9a\x99\x99\x99\x99\x99\xd9\x3f\x66\x66\x66\x66\x66\x66\xe6\x3f\x00\x00\x00\x00\x00\x00\xe0\x3f\x00\x00\x00\x00\x00\x00\xe0\x3f\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xf0\x3f\x00\x00\x00\x00' \
  > "$build_dir/fuzz-corpus/state/defaults"

# Seeds for the host-call fuzzer: ordinary sessions, so that the search starts
# from sound and changes one choice at a time (the encoding is in
# tests/fuzz/FuzzHostCalls.cpp). Each activates the buses, sets up 48 kHz with
# blocks of 64 frames, switches the tremolo on, processes a block, sets up
# 48 kHz again and processes four more; the second in 64-bit, with the state
# saved and loaded.
mkdir -p "$build_dir/fuzz-corpus/host_calls"
buses='\x08\x00\x01\x01\x08\x01\x01\x01' tremolo_on='\x09\x00\x06\x00\x00\x00'
setup32='\x00\x00\x05\x01\x00' setup64='\x00\x04\x05\x01\x00' block='\x03\x01\x01\x00\x02\x2a\x00'
printf '%b' "$buses$setup32$tremolo_on$block$setup32$block$block$block$block" \
  > "$build_dir/fuzz-corpus/host_calls/session32"
printf '%b' "$buses$setup64$tremolo_on$block\x0a\x00$setup64$block\x0b\x00\x00$block$block$block" \
  > "$build_dir/fuzz-corpus/host_calls/session64"

run_fuzzer state 256
run_fuzzer host_calls 4096
