#!/usr/bin/env bash
# install_check.sh <build-dir> <line>
#   Installs the built tree into a temporary prefix and builds the first host
#   program of docs/USING.md (docs/example) against that prefix alone, once
#   through the CMake package and once through pkg-config, then runs it
#   against the installed simulated report server, started from a copy of the
#   prefix elsewhere so that it must find its documents from its own place.
#   It also checks that no installed file names the source or build tree,
#   that every installed header compiles on its own and exports each class
#   it defines, that no test seam header is installed, that find_package
#   names a missing component, and that the server's usage and call log are
#   as documented. With the 64-bit line it also checks that its headers
#   refuse TESSARAN_LINE32.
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

# No installed file may name the source tree or the build tree: the package
# is used after both are gone.
check_no_tree_paths() {
  local tree
  for tree in "$root" "$@"; do
    tree=$(cd "$tree" && pwd -P)
    if grep -rl --binary-files=text -F "$tree" "$prefix" > "$work/named.log"; then
      cat "$work/named.log"; echo "FAILED: installed files name $tree"; exit 1
    fi
  done
}

# The host sees only the prefix and its own copy of the example.
copy_example() {
  mkdir -p "$work/host"
  cp "$root/docs/example/CMakeLists.txt" "$root/docs/example/first_host.cpp" "$work/host/"
}

if [ "${1:-}" = "--across" ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --across <build-dir-64> <build-dir-32>" >&2; exit 2; }
  install_into "$2"
  install_into "$3"
  check_no_tree_paths "$2" "$3"
  # Both lines' report servers stay side by side.
  for server in tessaran-report-server tessaran32-report-server; do
    [ -x "$prefix/bin/$server" ] || [ ! -e "$2/tools/peers/report_peer/report_peer" ] ||
      { echo "FAILED: bin/$server is missing after installing both lines"; exit 1; }
  done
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
check_no_tree_paths "$build"
copy_example

# The installed headers compile against the prefix alone (one translation
# unit of them all), and each class or struct they define at namespace level
# is exported: a host links against everything it can include.
include_dir=$prefix/include/$lib
line_flags=""; [ "$line" = 32 ] && line_flags="-DTESSARAN_LINE32=1"
for header in "$include_dir"/tessaran/*.h; do echo "#include \"tessaran/$(basename "$header")\""; done > "$work/all_headers.cpp"
# shellcheck disable=SC2086
g++ -std=c++17 -fsyntax-only $line_flags -I"$include_dir" "$work/all_headers.cpp" 2> "$work/headers.log" ||
  { cat "$work/headers.log"; echo "FAILED: the installed headers do not compile on their own"; exit 1; }
if grep -nE '^(class|struct) [A-Za-z_][A-Za-z_0-9]* *(final *)?[:{]' "$include_dir"/tessaran/*.h > "$work/unexported.log"; then
  cat "$work/unexported.log"; echo "FAILED: installed headers define classes the library does not export"; exit 1
fi

# The tests' seams stay in the source tree: no header of theirs is installed.
if find "$prefix" -name '*test_hooks.h' | grep . > "$work/hooks.log"; then
  cat "$work/hooks.log"; echo "FAILED: test seam headers are installed"; exit 1
fi

# Asking for the line that is not installed names it.
other=tessaran32; [ "$line" = 32 ] && other=tessaran
if [ ! -e "$prefix/lib/cmake/tessaran/${other}Targets.cmake" ]; then
  mkdir -p "$work/missing"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(missing LANGUAGES CXX)\nfind_package(tessaran CONFIG REQUIRED COMPONENTS %s)\n' \
    "$other" > "$work/missing/CMakeLists.txt"
  if cmake -S "$work/missing" -B "$work/missing/build" -DCMAKE_PREFIX_PATH="$prefix" > "$work/missing.log" 2>&1; then
    echo "FAILED: find_package found the component $other, which is not installed"; exit 1
  fi
  grep -q "the component $other is missing" "$work/missing.log" ||
    { cat "$work/missing.log"; echo "FAILED: find_package did not name the missing component"; exit 1; }
fi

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

server_name=$lib-report-server
if [ ! -x "$prefix/bin/$server_name" ]; then
  echo "install check: the simulated report server was not built (omniORB missing); run skipped"
  exit 77
fi
# The usage names the program as installed and says what its options and its
# log hold.
"$prefix/bin/$server_name" --help > "$work/help.txt" ||
  { echo "FAILED: $server_name --help"; exit 1; }
grep -q "^usage: $server_name " "$work/help.txt" && grep -q -- "--lifetime" "$work/help.txt" &&
  grep -q "logon tokens" "$work/help.txt" || { cat "$work/help.txt"; echo "FAILED: the usage text"; exit 1; }

# The server runs from a copy of the prefix in another place, without
# --documents: it finds the documents installed beside it.
cp -a "$prefix" "$work/moved"
server=$work/moved/bin/$server_name
"$server" --ior "$work/server.ior" --log "$work/server.log" --lifetime 120 2> "$work/server.err" &
server_pid=$!
for _ in $(seq 200); do [ -s "$work/server.ior" ] && break; sleep 0.05; done
[ -s "$work/server.ior" ] || { cat "$work/server.err"; echo "FAILED: the report server did not start"; exit 1; }
[ "$(stat -c %a "$work/server.log")" = 600 ] || { echo "FAILED: the call log is not private (mode 0600)"; exit 1; }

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
