#!/usr/bin/env bash
# exported_symbols.sh <library.so>                      prints its exported names
# exported_symbols.sh --check <library.so> <list.txt>   fails when they differ from the list
# exported_symbols.sh --update <library.so> <list.txt>  rewrites the list
#
# The exported names of a shipped library are its published surface: the
# classes and functions marked TESSARAN_API. The list holds them demangled, one
# a line, sorted. Copies of the standard library's templates that the compiler
# emits with default visibility (std::, __gnu_cxx::) are not part of the
# surface and are left out, as they change with the compiler and the build type.
#
# After adding or removing TESSARAN_API on purpose, regenerate the list:
#   bash scripts/exported_symbols.sh --update build/line64/library/libtessaran.so library/exported_symbols_64.txt
#   bash scripts/exported_symbols.sh --update build/line32/library/libtessaran32.so library/exported_symbols_32.txt
set -euo pipefail

names() {
  nm -D --defined-only -C "$1" |
    sed -E 's/^[0-9a-fA-F]+ [A-Za-z] //' |
    grep -Ev '^((typeinfo( name)?|vtable|VTT|construction vtable|guard variable) for )?([^ ]+ )?(std|__gnu_cxx|__cxxabiv1)::' |
    grep -Ev '^(_init|_fini|_edata|_end|__bss_start)$' |
    LC_ALL=C sort -u
}

case "${1:-}" in
  --check)
    [ $# -eq 3 ] || { echo "usage: $0 --check <library.so> <list.txt>" >&2; exit 2; }
    if ! diff -u "$3" <(names "$2") > /tmp/exported_symbols.$$.diff; then
      echo "The exported names of $2 differ from $3 (- expected, + exported):"
      cat /tmp/exported_symbols.$$.diff
      rm -f /tmp/exported_symbols.$$.diff
      echo "A stray export needs its TESSARAN_API removed; an intended change needs:"
      echo "  bash scripts/exported_symbols.sh --update $2 $3"
      exit 1
    fi
    rm -f /tmp/exported_symbols.$$.diff
    echo "exported names of $(basename "$2") match $(basename "$3"): $(wc -l < "$3")"
    ;;
  --update)
    [ $# -eq 3 ] || { echo "usage: $0 --update <library.so> <list.txt>" >&2; exit 2; }
    names "$2" > "$3"
    echo "wrote $(wc -l < "$3") names to $3"
    ;;
  -*|"")
    echo "usage: $0 [--check|--update] <library.so> [list.txt]" >&2; exit 2
    ;;
  *)
    names "$1"
    ;;
esac
