#!/usr/bin/env bash
# Installs what is missing, builds the 64-bit line and runs the demo host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh build/demo -DTESSARAN_LINE=64 -DTESSARAN_BUILD_TESTS=OFF -DTESSARAN_BUILD_BENCH=OFF
exec build/demo/tools/demo_host/tessaran_demo "$@"
