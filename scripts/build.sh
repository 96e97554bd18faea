#!/usr/bin/env bash
# build.sh <build-dir> [cmake options...]: configures and builds one tree.
# The tree is configured again, from a fresh cache, whenever the options differ
# from the ones it was configured with (kept in <build-dir>/build-options.txt),
# so that an option changed or dropped on an existing tree takes effect.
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
options=(-G Ninja -DTESSARAN_WERROR=ON "${launcher[@]}"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DCMAKE_C_FLAGS_RELEASE="-O2"
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
  "$@")
recorded="$dir/build-options.txt"
wanted=$(printf '%q\n' "$root" "${options[@]}")
if [ ! -f "$dir/build.ninja" ] || [ ! -f "$recorded" ] || [ "$(cat "$recorded")" != "$wanted" ]; then
  # A fresh cache: an option left out this time must not keep its old value.
  rm -f "$dir/CMakeCache.txt" "$recorded"
  cmake -S "$root" -B "$dir" "${options[@]}"
  printf '%s\n' "$wanted" > "$recorded"
fi
# TESSARAN_CONFIGURE_ONLY=1 stops here, for a caller that builds only some
# targets of the tree.
if [ "${TESSARAN_CONFIGURE_ONLY:-0}" = 1 ]; then
  exit 0
fi
# TESSARAN_JOBS caps the parallel compiles when several builds share a machine.
cmake --build "$dir" -j"${TESSARAN_JOBS:-$(nproc)}"
