#!/usr/bin/env bash
# Installs what is missing, builds both product lines, and runs every test:
# the plain builds of both lines, then both again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then under ThreadSanitizer, then the bounded
# fuzz runs. Each build's tests count as one suite in the closing total; the
# plain builds also run every benchmark program once, briefly (label "bench").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

jobs=$(nproc)

# Each plain build also runs every test program whole, once in its own order
# and once shuffled (the "whole" label): a test that leans on what ran before
# it in its process fails there. One seed shuffles every program of the run;
# it is printed here, and TESSARAN_TEST_SEED=<seed> repeats the run's orders.
seed=${TESSARAN_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
if ! [[ $seed =~ ^[0-9]+$ ]] || [ "$seed" -lt 1 ] || [ "$seed" -gt 99999 ]; then
  echo "TESSARAN_TEST_SEED must be a whole number from 1 to 99999, not \"$seed\"" >&2
  exit 2
fi
echo "=== test order seed: $seed (TESSARAN_TEST_SEED=$seed bash scripts/test.sh repeats it) ==="
export GTEST_RANDOM_SEED=$seed
failed=0
total_passed=0
total_failed=0
total_skipped=0

# ThreadSanitizer: every report is printed (the run goes on after the first),
# and a process that reported anything exits with 66, which fails its test.
# The suppressions file takes only races inside third-party libraries.
export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 history_size=4 suppressions=$root/scripts/tsan-suppressions.txt"

run_suite() {
  local name=$1; shift
  echo "=== $name ==="
  local started=$SECONDS
  # A tree that does not build fails the run, and the other suites still run
  # so that the closing total counts every test that could run. The test
  # programs are unity builds here (a few compiles per program instead of one
  # per file), which roughly halves what compiling the tests costs.
  if ! bash scripts/build.sh "build/$name" -DTESSARAN_UNITY_TESTS=ON "$@"; then
    echo "=== $name: build failed ==="
    failed=1
    return
  fi
  local built=$SECONDS
  local log="build/$name/ctest.log"
  if ! ctest --test-dir "build/$name" -j"$jobs" --output-on-failure --timeout 300 2>&1 | tee "$log"; then
    failed=1
  fi
  echo "=== $name: built in $((built - started)) s, tested in $((SECONDS - built)) s ==="
  # "100% tests passed, 0 tests failed out of 42"
  local line n f
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -n 1 || true)
  if [ -z "$line" ]; then failed=1; return; fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  n=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  # Skipped tests count in ctest's total but did not pass.
  local s
  s=$(grep -cE "^[[:space:]]*[0-9]+ - .*\(Skipped\)$" "$log" || true)
  total_passed=$((total_passed + n - f - s))
  total_failed=$((total_failed + f))
  total_skipped=$((total_skipped + s))
}

# One check that is not a CTest case, counted like one.
run_check() {
  local name=$1; shift
  echo "=== $name ==="
  if "$@"; then
    total_passed=$((total_passed + 1))
  else
    total_failed=$((total_failed + 1))
    failed=1
  fi
}

run_suite line64 -DTESSARAN_LINE=64
run_suite line32 -DTESSARAN_LINE=32
# Both lines installed into one prefix: neither line's programs link or load
# against the other's library.
run_check install-across-lines bash scripts/install_check.sh --across build/line64 build/line32
run_suite line64-asan -DTESSARAN_LINE=64 -DTESSARAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTESSARAN_UNITY_LIBRARY=ON -DTESSARAN_BUILD_BENCH=OFF
run_suite line64-tsan -DTESSARAN_LINE=64 -DTESSARAN_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DTESSARAN_UNITY_LIBRARY=ON -DTESSARAN_BUILD_BENCH=OFF
# The 32-bit line differs from the 64-bit one only where TESSARAN_LINE32 says
# so; on a small machine its sanitizer passes would push the run past the CI
# budget, so there the 64-bit sanitizer passes stand for both.
if [ "$jobs" -ge 4 ] || [ "${TESSARAN_FULL_SANITIZE:-0}" = 1 ]; then
  run_suite line32-asan -DTESSARAN_LINE=32 -DTESSARAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTESSARAN_UNITY_LIBRARY=ON -DTESSARAN_BUILD_BENCH=OFF
  run_suite line32-tsan -DTESSARAN_LINE=32 -DTESSARAN_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DTESSARAN_UNITY_LIBRARY=ON -DTESSARAN_BUILD_BENCH=OFF
else
  echo "=== line32-asan and line32-tsan skipped on $jobs cores (TESSARAN_FULL_SANITIZE=1 runs them) ==="
fi

# Only the fuzzers' summary lines reach the console; the whole run is kept.
fuzz_status=0
fuzz_started=$SECONDS
bash scripts/fuzz.sh > build/fuzz.log 2>&1 || fuzz_status=$?
echo "=== fuzz: built and run in $((SECONDS - fuzz_started)) s ==="
grep -E "^(=== |fuzz: |Done [0-9]+ runs)" build/fuzz.log || true
if [ "$fuzz_status" -ne 0 ]; then
  failed=1
  echo "fuzz: failed; the end of build/fuzz.log:"
  tail -n 60 build/fuzz.log
fi

echo "tests: $total_passed passed, $total_failed failed, $total_skipped skipped"
if [ "$failed" -ne 0 ]; then
  exit 1
fi
