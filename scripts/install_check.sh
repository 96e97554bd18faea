#!/usr/bin/env bash
# install_check.sh <build-dir> <line>
#   Installs the built tree into a temporary prefix and builds the first host
#   program of docs/USING.md (docs/example) against that prefix alone, once
#   through the CMake package and once through pkg-config, then runs it
#   against the installed simulated report server. With the 64-bit line it
#   also checks that its headers refuse TESSARAN_LINE32.
# install_check.sh --across <build-dir-64> <build-dir-32>
#   Installs both lines into one prefix and checks that a program built with
#   one line's headers neither links nor loads against the other's library.
# Exit status 77 (skipped) when the simulated report server was not built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix

install_into() { cmake --install "$1" --prefix "$prefix" > "$work/install-$(basename "$1").log"; }

# The host sees only the prefix and its own copy of the example.
copy_example() {
  mkdir -p "$work/host"
  cp "$root/docs/example/CMakeLists.txt" "$root/docs/example/first_host.cpp" "$work/host/"
}

if [ "${1:-}" = "--across" ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --across <build-dir-64> <build-dir-32>" >&2; exit 2; }
  install_into "$2"
  install_into "$3"
  copy_example
  probe=$work/host/line_probe.cpp
  printf '#include "tessaran/cube.h"\nint main() { sCube cube; cube.reset(); return 0; }\n' > "$probe"
  pc() { PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config "$@"; }
  # Headers of one line, libraries of the other: the link must fail.
  # shellcheck disable=SC2046
  if g++ -std=c++17 $(pc --cflags tessaran) "$probe" $(pc --libs tessaran32) -o "$work/mixed" 2> "$work/mixed.log"; then
    echo "FAILED: a program with the 64-bit line's headers linked against libtessaran32"; exit 1
  fi
  grep -q "line64_abi" "$work/mixed.log" || { cat "$work/mixed.log"; echo "FAILED: the link failed for another reason"; exit 1; }
  # Built right, then run with the other line's library in its place: the
  # loader must refuse it.
  # shellcheck disable=SC2046
  g++ -std=c++17 $(pc --cflags tessaran32) "$probe" $(pc --libs tessaran32) -o "$work/probe32"
  mkdir -p "$work/swapped"
  for f in "$prefix"/lib/libtessaran32-platform-*.so.0 "$prefix"/lib/libtessaran-platform-*.so.0; do
    ln -s "$f" "$work/swapped/"
  done
  ln -s "$prefix/lib/libtessaran.so.0" "$work/swapped/libtessaran32.so.0"
  if LD_LIBRARY_PATH="$work/swapped" "$work/probe32" 2> "$work/swapped.log"; then
    echo "FAILED: a program built for libtessaran32 ran with libtessaran in its place"; exit 1
  fi
  grep -q "line32_abi" "$work/swapped.log" || { cat "$work/swapped.log"; echo "FAILED: the load failed for another reason"; exit 1; }
  LD_LIBRARY_PATH="$prefix/lib" "$work/probe32"
  echo "install check across the lines: passed"
  exit 0
fi

[ $# -eq 2 ] || { echo "usage: $0 <build-dir> <line>" >&2; exit 2; }
build=$1
line=$2
lib=tessaran; [ "$line" = 32 ] && lib=tessaran32
install_into "$build"
copy_example

# 1. Through the CMake package.
cmake -S "$work/host" -B "$work/host/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DTESSARAN_LINE="$line" \
  -DCMAKE_BUILD_TYPE=Release > "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/host/build" > "$work/build.log" || { cat "$work/build.log"; exit 1; }
# 2. Through pkg-config.
# shellcheck disable=SC2046
g++ -std=c++17 "$work/host/first_host.cpp" -o "$work/first_host_pc" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs "$lib") -Wl,-rpath,"$prefix/lib"
# 3. The 64-bit line's headers refuse the 32-bit line's definition.
if [ "$line" = 64 ]; then
  if echo '#include "tessaran/nxsession.h"' | g++ -std=c++17 -x c++ -fsyntax-only -DTESSARAN_LINE32=1 \
       -I"$prefix/include/tessaran" - 2> "$work/refused.log"; then
    echo "FAILED: the 64-bit line's headers accepted TESSARAN_LINE32"; exit 1
  fi
  grep -q "belongs to libtessaran32" "$work/refused.log" || { cat "$work/refused.log"; exit 1; }
fi

server=$prefix/bin/tessaran-report-server
if [ ! -x "$server" ]; then
  echo "install check: the simulated report server was not built (omniORB missing); run skipped"
  exit 77
fi
"$server" --ior "$work/server.ior" --log "$work/server.log" --lifetime 120 \
  --documents "$prefix/share/tessaran/documents" &
server_pid=$!
for _ in $(seq 200); do [ -s "$work/server.ior" ] && break; sleep 0.05; done
[ -s "$work/server.ior" ] || { echo "FAILED: the report server did not start"; exit 1; }

password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
for program in "$work/host/build/first_host" "$work/first_host_pc"; do
  env -u TESSARAN_REPORT_SERVERS_FILE TESSARAN_REPORT_SERVERS="demo-cms=$(cat "$work/server.ior")" \
    "$program" "$prefix/share/tessaran/sample_repository.xml" "$password" > "$work/run.log" 2>&1 ||
    { cat "$work/run.log"; echo "FAILED: $(basename "$program")"; exit 1; }
  grep -q "^report Margins: [0-9]* columns, [1-9][0-9]* rows" "$work/run.log" ||
    { cat "$work/run.log"; echo "FAILED: $(basename "$program") read no report"; exit 1; }
done
cat "$work/run.log"
echo "install check of line $line: passed"
