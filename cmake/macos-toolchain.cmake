# macos-toolchain.cmake - builds the Apple configuration of libkarvo2 and the
# karvo2 tool on a Linux host with LLVM alone: clang, ld64.lld and Debian's
# libc++ headers, against the Darwin-shaped sysroot in tests/macos/sysroot.
#
#   cmake -S . -B build/macos --toolchain cmake/macos-toolchain.cmake
#
# CMake then takes its own Apple branches (APPLE is true, OBJCXX is available),
# so the sources, flags, install name, versions and export list are the ones a
# Mac build uses. The result links but cannot run here: the sysroot's C headers,
# the framework headers (macsim's) and the .tbd stubs stand in for the macOS SDK.
#
# Requires clang-14, lld-14 (ld64.lld), llvm-14 (llvm-lipo) and libc++-14-dev; the
# tool also libcli11-dev and nlohmann-json3-dev.

set(CMAKE_SYSTEM_NAME Darwin)
# Darwin 15 is OS X 10.11, the oldest macOS the library supports.
set(CMAKE_SYSTEM_VERSION 15.0)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KA_MACOS_LLVM_ROOT "/usr/lib/llvm-14" CACHE PATH "LLVM installation with clang, ld64.lld and libc++")
set(CMAKE_C_COMPILER "${KA_MACOS_LLVM_ROOT}/bin/clang")
set(CMAKE_CXX_COMPILER "${KA_MACOS_LLVM_ROOT}/bin/clang++")
set(CMAKE_OBJCXX_COMPILER "${KA_MACOS_LLVM_ROOT}/bin/clang++")
foreach(lang C CXX OBJCXX)
  set(CMAKE_${lang}_COMPILER_TARGET x86_64-apple-macosx10.11)
endforeach()
set(CMAKE_AR "${KA_MACOS_LLVM_ROOT}/bin/llvm-ar")
set(CMAKE_RANLIB "${KA_MACOS_LLVM_ROOT}/bin/llvm-ranlib")
set(CMAKE_INSTALL_NAME_TOOL "${KA_MACOS_LLVM_ROOT}/bin/llvm-install-name-tool")
# Static archives of universal objects, with their symbol index: libtool's
# job on a Mac, llvm-libtool-darwin's here.
foreach(lang C CXX OBJCXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "${KA_MACOS_LLVM_ROOT}/bin/llvm-libtool-darwin -static -o <TARGET> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "")
  set(CMAKE_${lang}_ARCHIVE_FINISH "")
endforeach()

get_filename_component(_ka_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_OSX_SYSROOT "${_ka_source_dir}/tests/macos/sysroot" CACHE PATH "Darwin-shaped sysroot" FORCE)

# Debian's libc++ is configured for Linux with Apple's availability markup off
# (_LIBCPP_HAS_NO_VENDOR_AVAILABILITY_ANNOTATIONS). A copy of its __config_site
# without that line, first on the include path, turns the markup back on, so
# that a library feature macOS 10.11 lacks (std::filesystem, optional::value,
# std::get on a variant, shared_mutex, aligned new ...) fails to compile.
set(_ka_config_dir "${CMAKE_BINARY_DIR}/ka-libcxx-config")
file(READ "${KA_MACOS_LLVM_ROOT}/include/c++/v1/__config_site" _ka_config_site)
string(REGEX REPLACE "#define _LIBCPP_HAS_NO_VENDOR_AVAILABILITY_ANNOTATIONS[^\n]*\n" ""
       _ka_config_site "${_ka_config_site}")
if(_ka_config_site MATCHES "_LIBCPP_HAS_NO_VENDOR_AVAILABILITY_ANNOTATIONS *\n")
  message(FATAL_ERROR "could not take the availability switch out of libc++'s __config_site")
endif()
file(CONFIGURE OUTPUT "${_ka_config_dir}/__config_site" CONTENT "${_ka_config_site}" @ONLY)

# clang runs lipo for universal (several -arch) builds; LLVM's lipo is llvm-lipo.
set(_ka_tool_dir "${CMAKE_BINARY_DIR}/ka-llvm-tools")
file(MAKE_DIRECTORY "${_ka_tool_dir}")
file(CREATE_LINK "${KA_MACOS_LLVM_ROOT}/bin/llvm-lipo" "${_ka_tool_dir}/lipo" SYMBOLIC)

set(_ka_flags "-stdlib=libc++ -isystem ${_ka_config_dir} -B${_ka_tool_dir}")
set(CMAKE_C_FLAGS_INIT "-B${_ka_tool_dir}")
set(CMAKE_CXX_FLAGS_INIT "${_ka_flags}")
set(CMAKE_OBJCXX_FLAGS_INIT "${_ka_flags}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -B${_ka_tool_dir}")
endforeach()

# The tool's header-only libraries, CLI11 and nlohmann-json, are the host's
# Debian packages, seen through a folder that holds them alone, so that their
# CMake packages resolve while no other host header can be found.
set(_ka_header_root "${CMAKE_BINARY_DIR}/ka-header-libraries")
foreach(_ka_entry include/CLI include/nlohmann share/cmake/CLI11 share/cmake/nlohmann_json)
  if(EXISTS "/usr/${_ka_entry}" AND NOT EXISTS "${_ka_header_root}/usr/${_ka_entry}")
    get_filename_component(_ka_parent "${_ka_header_root}/usr/${_ka_entry}" DIRECTORY)
    file(MAKE_DIRECTORY "${_ka_parent}")
    file(CREATE_LINK "/usr/${_ka_entry}" "${_ka_header_root}/usr/${_ka_entry}" SYMBOLIC)
  endif()
endforeach()

# Only the sysroot and those two: nothing else of the Linux host may leak in.
set(CMAKE_FIND_ROOT_PATH "${CMAKE_OSX_SYSROOT}" "${_ka_header_root}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
