# Install rules: the line's shared library, the platform stand-in libraries it
# needs, the public headers under one folder per line, a CMake package and a
# pkg-config file. Both lines install side by side into one prefix:
#   lib/libtessaran.so.0, lib/libtessaran-platform-<name>.so.0      (64-bit line)
#   lib/libtessaran32.so.0, lib/libtessaran32-platform-<name>.so.0  (32-bit line)
#   include/tessaran/..., include/tessaran32/...                    (one include root per line)
#   lib/cmake/tessaran/ (targets tessaran::tessaran, tessaran::tessaran32)
#   lib/pkgconfig/tessaran.pc, tessaran32.pc
#   bin/tessaran-report-server, bin/tessaran32-report-server, share/tessaran/:
#     the simulated report server of each line and the sample data
include(CMakePackageConfigHelpers)

set(line ${TESSARAN_LIBRARY_NAME})
set(include_root ${CMAKE_INSTALL_INCLUDEDIR}/${line})
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tessaran)
get_property(platform_targets GLOBAL PROPERTY TESSARAN_PLATFORM_TARGETS)

# The shipped library brings the platform libraries its headers name, and in
# the build tree the same include path as the archive.
target_link_libraries(${TESSARAN_SHARED_TARGET} INTERFACE ${platform_targets})
target_include_directories(${TESSARAN_SHARED_TARGET} INTERFACE
  "$<BUILD_INTERFACE:$<TARGET_PROPERTY:${TESSARAN_LIBRARY_NAME},INTERFACE_INCLUDE_DIRECTORIES>>")

install(TARGETS ${TESSARAN_SHARED_TARGET} ${platform_targets}
  EXPORT ${line}Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${include_root})
install(EXPORT ${line}Targets NAMESPACE tessaran:: DESTINATION ${package_dir} COMPONENT development)

# Public headers: the library's own, the generated ones, the platform
# stand-ins' and the report-server interface's, all below the line's root.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ ${TESSARAN_GENERATED_INCLUDE_DIR}/
  DESTINATION ${include_root} COMPONENT development
  FILES_MATCHING PATTERN "*.h")
# The test seams' headers stay out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/ ${PROJECT_SOURCE_DIR}/idl/
  DESTINATION ${include_root} COMPONENT development
  FILES_MATCHING PATTERN "*.h" PATTERN "*test_hooks.h" EXCLUDE)

# The package: one config for both lines, one targets file per line.
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tessaranConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/tessaranConfig.cmake
  INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/tessaranConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/tessaranConfig.cmake
              ${PROJECT_BINARY_DIR}/package/tessaranConfigVersion.cmake
  DESTINATION ${package_dir} COMPONENT development)

# pkg-config: relocatable (paths relative to the .pc file's folder).
set(pc_platform_libs "")
foreach(target IN LISTS platform_targets)
  get_target_property(output ${target} OUTPUT_NAME)
  string(APPEND pc_platform_libs " -l${output}")
endforeach()
if(TESSARAN_LINE STREQUAL "32")
  set(pc_line_cflags " -DTESSARAN_LINE32=1")
else()
  set(pc_line_cflags "")
endif()
file(RELATIVE_PATH pc_prefix_from_pcdir "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tessaran.pc.in ${PROJECT_BINARY_DIR}/package/${line}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/${line}.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/USING.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT development OPTIONAL)

# The simulated report server (the omniORB peer serving the simulated report
# server over IIOP on 127.0.0.1) and its sample data, so that a host can try
# the library end to end from the installed package alone (docs/USING.md).
# One program per line (bin/tessaran-report-server, bin/tessaran32-report-server),
# so that installing both lines into one prefix keeps both; the sample data
# is the same for both. The program finds the documents from its own
# location, so the installed tree may move.
if(TARGET report_peer)
  install(PROGRAMS $<TARGET_FILE:report_peer> DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME ${line}-report-server COMPONENT tools)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/report_sim/documents/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/tessaran/documents COMPONENT tools
  FILES_MATCHING PATTERN "*.xml")
install(FILES ${PROJECT_SOURCE_DIR}/platform/sdk/sample/sample_repository.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/tessaran COMPONENT tools)
