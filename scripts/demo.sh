#!/usr/bin/env bash
# Installs what is missing, builds the 64-bit line (or the line named by
# TESSARAN_DEMO_LINE, 32 or 64) and runs the demo host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
line=${TESSARAN_DEMO_LINE:-64}
dir=build/demo; [ "$line" = 64 ] || dir=build/demo$line
bash scripts/build.sh "$dir" -DTESSARAN_LINE="$line" -DTESSARAN_BUILD_TESTS=OFF -DTESSARAN_BUILD_BENCH=OFF
exec "$dir"/tools/demo_host/tessaran_demo "$@"
