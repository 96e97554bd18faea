#!/usr/bin/env bash
# build.sh <build-dir> [cmake options...]: configures (once) and builds one tree.
# Plain builds are optimised without debug information; sanitizer builds keep
# line tables so their reports name files and lines. Both keep CI fast on
# small machines.
set -euo pipefail
dir=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DTESSARAN_WERROR=ON \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DCMAKE_C_FLAGS_RELEASE="-O2" \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
    "$@"
fi
cmake --build "$dir" -j"$(nproc)"
