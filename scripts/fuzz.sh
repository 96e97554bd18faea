#!/usr/bin/env bash
# fuzz.sh [seconds]: builds every libFuzzer target (CMake targets named fuzz_*)
# with clang in build/fuzz and runs each for a bounded time (default 20 s).
# A target's seed corpus is any directory named <target>_corpus under tests/;
# the run works on a copy, so the tree is never changed. Any crash, leak,
# sanitizer report or timeout fails the script, and so does a machine that
# cannot fuzz (no clang, no fuzz targets): scripts/install-deps.sh installs
# the toolchain. TESSARAN_NO_FUZZ=1 skips the fuzzing on purpose, for a
# developer's machine without clang; CI never sets it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-20}
build=build/fuzz

if [ "${TESSARAN_NO_FUZZ:-0}" = 1 ]; then
  echo "fuzz: skipped (TESSARAN_NO_FUZZ=1)"
  exit 0
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found (scripts/install-deps.sh installs it; TESSARAN_NO_FUZZ=1 skips fuzzing)"
  exit 1
fi

# The fuzz targets and what they link (the library and the platform
# libraries, where the code under test lives), nothing else of the tree: with
# the fuzzer's coverage, AddressSanitizer and UBSan everywhere. Debug keeps
# the code's own assertions on; build.sh makes it -O1 -g1, quick to build and
# enough for reports to name lines.
TESSARAN_CONFIGURE_ONLY=1 bash scripts/build.sh "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DTESSARAN_SANITIZE=ON -DTESSARAN_UNITY_LIBRARY=ON -DTESSARAN_BUILD_FUZZ=ON \
  -DTESSARAN_BUILD_TESTS=OFF -DTESSARAN_BUILD_BENCH=OFF -DTESSARAN_BUILD_TOOLS=OFF -DTESSARAN_INSTALL=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link

mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "fuzz: the build defines no fuzz_* targets"
  exit 1
fi
# The fuzz targets alone: the shipped shared object cannot be linked with the
# fuzzer's instrumentation, and nothing else of the tree is needed.
cmake --build "$build" -j"${TESSARAN_JOBS:-$(nproc)}" --target "${targets[@]}"

failed=0
for target in "${targets[@]}"; do
  binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    echo "fuzz: $target built no executable"
    failed=1
    continue
  fi
  work=$(mktemp -d)
  seeds=$(find tests -type d -name "${target}_corpus" | head -n 1)
  if [ -n "$seeds" ]; then cp -r "$seeds"/. "$work"/; fi
  echo "=== $target (${seconds}s) ==="
  if ! (cd "$work" && "$root/$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -artifact_prefix="$root/$build/$target-" "$work"); then
    echo "fuzz: $target failed; the input that broke it is in $build/$target-*"
    failed=1
  fi
  rm -rf "$work"
done
exit "$failed"
