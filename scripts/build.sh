#!/usr/bin/env bash
# build.sh <build-dir> [cmake options...]: configures (once) and builds one tree.
set -euo pipefail
dir=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARAN_WERROR=ON "$@"
fi
cmake --build "$dir" -j"$(nproc)"
