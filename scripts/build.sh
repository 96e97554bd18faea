#!/usr/bin/env bash
# build.sh <build-dir> [cmake options...]: configures (once) and builds one tree.
# Plain builds are optimised without debug information; sanitizer builds keep
# line tables so their reports name files and lines. Both keep CI fast on
# small machines.
set -euo pipefail
dir=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Paths inside the tree are hashed relative to it, so a fresh clone in
  # another folder reuses what an earlier build compiled.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DTESSARAN_WERROR=ON "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DCMAKE_C_FLAGS_RELEASE="-O2" \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
    "$@"
fi
# TESSARAN_JOBS caps the parallel compiles when several builds share a machine.
cmake --build "$dir" -j"${TESSARAN_JOBS:-$(nproc)}"
