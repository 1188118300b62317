# What `cmake --install` gives an application developer: the shared library
# with its SONAME links, the public headers in <prefix>/include/libkarvo2/,
# the Clang module map over the C interface (include/libkarvo2/module.modulemap,
# for Swift, Objective-C's @import and -fmodules), the karvo2 tool
# (tools/CMakeLists.txt), the CMake package (find_package(libkarvo2) gives
# libkarvo2::karvo2), libkarvo2.pc, and the HTML reference in
# share/doc/libkarvo2/ when the docs target has built it.
#
# Where the Apple frameworks are missing, the library runs over macsim, which
# is installed as a private runtime dependency in <libdir>/libkarvo2/: the
# library's run path finds it there, and neither the CMake package nor
# libkarvo2.pc names it, so applications never link it. It stays a shared
# library of its own, not linked into libkarvo2, because the tool (and the
# tests) build their worlds in the very macsim the library answers from; a
# second copy inside libkarvo2 would hold a second, empty world. Nothing else
# of macsim (no headers), the stand-ins or the tests is installed.

include(CMakePackageConfigHelpers)

set(KA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/libkarvo2)
set(KA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/libkarvo2)

install(TARGETS karvo2 EXPORT libkarvo2Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

file(GLOB KA_PUBLIC_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/*.h)
install(FILES ${KA_PUBLIC_HEADERS} ${KA_GENERATED_INCLUDE_DIR}/libkarvo2_version.h
  DESTINATION ${KA_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/libkarvo2.modulemap
  DESTINATION ${KA_INSTALL_INCLUDEDIR} RENAME module.modulemap)

# The reference is built on request (cmake --build <build> --target docs); an
# install after that carries it.
install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/html/
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libkarvo2 OPTIONAL)

if(TARGET macsim)
  install(TARGETS macsim LIBRARY DESTINATION ${KA_INSTALL_PRIVATE_LIBDIR} NAMELINK_SKIP)
  set_target_properties(macsim PROPERTIES INSTALL_RPATH "")
  file(RELATIVE_PATH _ka_lib_to_private /${CMAKE_INSTALL_LIBDIR} /${KA_INSTALL_PRIVATE_LIBDIR})
  set_target_properties(karvo2 PROPERTIES INSTALL_RPATH "$ORIGIN/${_ka_lib_to_private}")
endif()

install(EXPORT libkarvo2Targets
  NAMESPACE libkarvo2::
  DESTINATION ${KA_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/libkarvo2Config.cmake.in
  ${PROJECT_BINARY_DIR}/package/libkarvo2Config.cmake
  INSTALL_DESTINATION ${KA_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/libkarvo2ConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/libkarvo2Config.cmake
              ${PROJECT_BINARY_DIR}/package/libkarvo2ConfigVersion.cmake
  DESTINATION ${KA_INSTALL_CMAKEDIR})

# libkarvo2.pc finds the prefix from its own place, so the installed tree can
# move (and `cmake --install --prefix` works) without editing it.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(KA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(KA_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(KA_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}/libkarvo2")
else()
  file(RELATIVE_PATH _ka_pc_up /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" _ka_pc_up "${_ka_pc_up}")
  set(KA_PC_PREFIX "\${pcfiledir}/${_ka_pc_up}")
  set(KA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(KA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/libkarvo2")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/libkarvo2.pc.in ${PROJECT_BINARY_DIR}/package/libkarvo2.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/libkarvo2.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
