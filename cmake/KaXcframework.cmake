# `cmake --build <build> --target xcframework` (Apple builds): libkarvo2.xcframework
# in the build folder, for Xcode projects. One library for macOS, of the
# architectures built (CMAKE_OSX_ARCHITECTURES), laid out as
# `xcodebuild -create-xcframework -library libkarvo2.dylib -headers ...` lays it out:
#   libkarvo2.xcframework/Info.plist
#   libkarvo2.xcframework/macos-<arch>_<arch>/libkarvo2.dylib
#   libkarvo2.xcframework/macos-<arch>_<arch>/Headers/  the public headers and module.modulemap
# The dylib keeps its install name, @executable_path/../libs/libkarvo2.dylib, so an
# application copies it into Contents/libs (README: "In an Xcode project").

set(_ka_archs ${CMAKE_OSX_ARCHITECTURES})
if(NOT _ka_archs)
  set(_ka_archs ${CMAKE_SYSTEM_PROCESSOR})
endif()
list(SORT _ka_archs)
list(JOIN _ka_archs "_" _ka_arch_ids)
set(KA_XCF_IDENTIFIER "macos-${_ka_arch_ids}")
set(KA_XCF_ARCHITECTURES "")
foreach(_arch ${_ka_archs})
  string(APPEND KA_XCF_ARCHITECTURES "\t\t\t\t<string>${_arch}</string>\n")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/xcframework-Info.plist.in
               ${PROJECT_BINARY_DIR}/xcframework/Info.plist @ONLY)

set(_ka_xcf ${PROJECT_BINARY_DIR}/libkarvo2.xcframework)
set(_ka_xcf_lib ${_ka_xcf}/${KA_XCF_IDENTIFIER})
add_custom_target(xcframework
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_ka_xcf}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_ka_xcf_lib}/Headers
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/xcframework/Info.plist ${_ka_xcf}/Info.plist
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:karvo2> ${_ka_xcf_lib}/libkarvo2.dylib
  COMMAND ${CMAKE_COMMAND} -E copy ${KA_PUBLIC_HEADERS} ${KA_GENERATED_INCLUDE_DIR}/libkarvo2_version.h
          ${_ka_xcf_lib}/Headers
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/cmake/libkarvo2.modulemap
          ${_ka_xcf_lib}/Headers/module.modulemap
  DEPENDS karvo2
  COMMENT "libkarvo2.xcframework (${KA_XCF_IDENTIFIER})"
  VERBATIM)
