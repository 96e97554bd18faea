# Small helpers shared by every CMakeLists.txt of the tree.

# tessaran_add_subdirectories(<dir>...): adds each listed directory that exists.
# Lets a folder list its children before all of them are written.
function(tessaran_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# tessaran_add_test(<name> SOURCES <files>... LIBS <targets>...)
# One GoogleTest executable; each TEST becomes its own CTest case. The time
# limit only stops a hung case; under a sanitizer a case runs several times
# slower (ThreadSanitizer most), so there it is wider.
function(tessaran_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set(timeout 120)
  if(TESSARAN_SANITIZE OR TESSARAN_TSAN)
    set(timeout 300)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout})
endfunction()
