#!/usr/bin/env bash
# tools/bench_against.sh [COMMIT] [benchmark flags...]
#
# Measures the process benchmark of this build (BUILD_DIR, build by default:
# the working tree as it is) against the bundle built from COMMIT, in one run
# with the two interleaved, and prints per case both ns per stereo frame and
# their ratio new/baseline.
#
# COMMIT defaults to HEAD, the commit an uncommitted change sits on; for a
# change already committed name its parent (HEAD~1, HEAD~N, or
# $(git merge-base HEAD main)). It is built in a git worktree of its own under
# BUILD_DIR/baseline/<commit>/, with this build's build type and compilers, and
# kept there for the next run; the working tree, the index and the branch are
# left alone. Flags after COMMIT go to corvalune_bench_process, e.g.
# --benchmark_filter=double/every_stage --benchmark_repetitions=20.
set -euo pipefail
cd "$(dirname "$0")/.."

revision=HEAD
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  revision=$1
  shift
fi
commit=$(git rev-parse --verify --quiet "$revision^{commit}") || {
  echo "bench_against: $revision is not a commit" >&2
  exit 2
}

build_dir=${BUILD_DIR:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
build_dir=$(cd "$build_dir" && pwd)
cmake --build "$build_dir" --target corvalune_bench_process

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }

# Code generation as in this build; the baseline needs only the bundle.
baseline_root=$build_dir/baseline/${commit:0:12}
if [ ! -e "$baseline_root/src/.git" ]; then
  # --force takes over a registration left behind by a deleted build folder.
  git worktree add --force --detach "$baseline_root/src" "$commit"
fi
cmake -S "$baseline_root/src" -B "$baseline_root/build" -G Ninja \
  -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" \
  -DCMAKE_C_COMPILER="$(cached CMAKE_C_COMPILER)" -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
  -DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" -DCORVALUNE_SANITIZE="$(cached CORVALUNE_SANITIZE)" \
  -DCORVALUNE_BUILD_TESTS=OFF -DCORVALUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$baseline_root/build" --target Corvalune

bundle_path=Corvalune.vst3/Contents/x86_64-linux/Corvalune.so
echo
echo "new:      $(git rev-parse --short HEAD) and the working tree, built in $build_dir"
echo "baseline: $(git rev-parse --short "$commit") $(git log -1 --format=%s "$commit")"
echo "CPU:      $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs;" \
  "$(sed -n 's/^cpu MHz[[:space:]]*: *//p' /proc/cpuinfo | head -1) MHz; load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The table is wall time. Cycles need the CPU's performance counters, which
# virtual machines often lack.
if cycles=$(perf stat -x, -e cycles -- true 2>&1 >/dev/null) && [[ $cycles =~ ^[0-9] ]]; then
  echo "cycles:   perf stat -e cycles counts here"
else
  echo "cycles:   perf stat -e cycles answers '${cycles%%,*}' here"
fi
echo
"$build_dir/bench/corvalune_bench_process" --bundle "$build_dir/$bundle_path" \
  --baseline "$baseline_root/build/$bundle_path" "$@"
