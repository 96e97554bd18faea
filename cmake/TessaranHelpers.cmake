# Small helpers shared by every CMakeLists.txt of the tree.

# tessaran_add_subdirectories(<dir>...): adds each listed directory. A listed
# directory without its CMakeLists.txt is a configure error, so that a lost
# file cannot drop a library or a test suite without a word; a folder that one
# product line does not build is listed under that line's condition instead.
function(tessaran_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt is missing")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# tessaran_add_fuzz_target(<name> SOURCES <files>... LIBS <targets>...)
# One libFuzzer program. The code it reaches is built with the tree's
# sanitizers and the fuzzer's coverage (scripts/fuzz.sh configures both).
function(tessaran_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS} Threads::Threads)
endfunction()

# tessaran_add_test(<name> SOURCES <files>... LIBS <targets>...)
# One GoogleTest executable; each TEST becomes its own CTest case. The time
# limit only stops a hung case; under a sanitizer a case runs several times
# slower (ThreadSanitizer most), so there it is wider.
#
# Outside the sanitizers the program also runs whole, as a developer runs it:
# <name>.whole in its own order and <name>.shuffled in a shuffled one, so that
# a case that leans on what ran before it in its process fails. GoogleTest
# prints the shuffle's seed; GTEST_RANDOM_SEED sets it (scripts/test.sh sets
# one for the whole run), and without it each run takes a new one.
function(tessaran_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(TESSARAN_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TESSARAN_UNITY_BATCH})
  endif()
  set(timeout 120)
  if(TESSARAN_SANITIZE OR TESSARAN_TSAN)
    set(timeout 300)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout})
  if(NOT TESSARAN_SANITIZE AND NOT TESSARAN_TSAN)
    add_test(NAME ${name}.whole COMMAND ${name})
    add_test(NAME ${name}.shuffled COMMAND ${name} --gtest_shuffle)
    set_tests_properties(${name}.whole ${name}.shuffled PROPERTIES LABELS whole TIMEOUT 600)
  endif()
endfunction()

# tessaran_compile_alone(<target> <files>...)
# Files of <target> that a unity build (TESSARAN_UNITY_LIBRARY) compiles on
# their own: each gives a file-local helper a name a neighbour's helper also
# has, or includes a system header that clashes with one a neighbour includes.
function(tessaran_compile_alone target)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
