# The Windows cross build (the "windows" preset, cmake/mingw-w64-x86_64.cmake): naming, runtime,
# header-only dependencies from the host, GoogleTest from source, and Wine as the test runner.
# Included by the top-level CMakeLists.txt before any target exists.

# Plain Windows names: cpuprobe.dll with its import library cpuprobe.lib.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_SUFFIX ".lib")

# The GCC runtime (libgcc, libstdc++, winpthread) goes into every DLL and program, so each deliverable
# is one file and cannot pick up another MinGW runtime of a different version from the client
# application's folder or PATH. Our DLLs talk to each other and to callers through C functions only,
# so no runtime object crosses a DLL boundary.
add_link_options(-static)
# GCC 12 reports copies inside std::string's own operator+ and insert as overlapping at -O3, a known
# false positive of that version that only this optimised build meets.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Wno-restrict>)
# <windows.h>'s min and max macros would break std::min and numeric_limits<>::max().
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)

# Header-only dependencies from the host's /usr/include, reached through a folder holding only links
# to them: the whole host include folder on the path would bring glibc's headers into the build.
set(CORVANE_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${CORVANE_HOST_HEADERS})
foreach(dir boost nlohmann CLI spdlog fmt)
  if(NOT EXISTS ${CORVANE_HOST_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${CORVANE_HOST_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
# find_package() finds these packages here before anywhere else.
set(redirects ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR})
file(WRITE ${redirects}/boost-config.cmake [[
if(NOT TARGET Boost::headers)
  add_library(Boost::headers INTERFACE IMPORTED GLOBAL)
  set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_HOST_HEADERS}"
                                                  INTERFACE_LINK_LIBRARIES "ws2_32;mswsock")
  add_library(Boost::boost ALIAS Boost::headers)
  # Boost.System is header-only; the component name stays for the callers' find_package lines.
  add_library(Boost::system ALIAS Boost::headers)
endif()
set(Boost_VERSION 1.74.0)
]])
file(WRITE ${redirects}/boost-config-version.cmake
     "set(PACKAGE_VERSION 1.74.0)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\nset(PACKAGE_VERSION_EXACT FALSE)\n")
file(WRITE ${redirects}/nlohmann_json-config.cmake [[
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_HOST_HEADERS}")
endif()
]])

# The logging library and its formatter in their header-only forms (the host's libraries are Linux
# objects); the logging library uses the formatter's headers rather than its bundled copy.
file(WRITE ${redirects}/fmt-config.cmake [[
if(NOT TARGET fmt::fmt)
  add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
  set_target_properties(fmt::fmt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_HOST_HEADERS}"
                                            INTERFACE_COMPILE_DEFINITIONS "FMT_HEADER_ONLY")
endif()
]])
file(WRITE ${redirects}/spdlog-config.cmake [[
if(NOT TARGET spdlog::spdlog)
  add_library(spdlog::spdlog INTERFACE IMPORTED GLOBAL)
  set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_HOST_HEADERS}"
                                                  INTERFACE_COMPILE_DEFINITIONS "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY"
                                                  INTERFACE_LINK_LIBRARIES "fmt::fmt")
endif()
]])

file(WRITE ${redirects}/cli11-config.cmake [[
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_HOST_HEADERS}")
endif()
]])
file(WRITE ${redirects}/cli11-config-version.cmake
     "set(PACKAGE_VERSION 2.1.2)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\nset(PACKAGE_VERSION_EXACT FALSE)\n")

# The Windows dependencies scripts/bootstrap puts into third_party/windows: OpenSSL and zlib are
# found there by find_package(); onnxruntime/bin holds onnxruntime.dll and DirectML.dll.
set(CORVANE_WINDOWS_THIRD_PARTY ${PROJECT_SOURCE_DIR}/third_party/windows)
list(APPEND CMAKE_FIND_ROOT_PATH ${CORVANE_WINDOWS_THIRD_PARTY}/openssl ${CORVANE_WINDOWS_THIRD_PARTY}/zlib)
# The MinGW tree holds zlib's import library too, which find_package() would take first: aerohub.exe
# would then need a zlib1.dll that Wine has built in and Windows does not.
set(ZLIB_USE_STATIC_LIBS ON)
# A build folder configured before found the import library and keeps it in its cache.
foreach(cached ZLIB_LIBRARY_RELEASE ZLIB_LIBRARY_DEBUG)
  if("${${cached}}" MATCHES "\\.dll\\.a$")
    unset(${cached} CACHE)
  endif()
endforeach()

# GoogleTest from Debian's sources, built with this compiler (it defines the GTest:: names itself).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
file(WRITE ${redirects}/gtest-config.cmake "set(GTest_FOUND TRUE)\n")

# Tests run as Windows programs under Wine, with a Wine prefix of this build folder's own. The
# runner finds the DLLs in lib/ the way a Windows program finds them beside itself.
find_program(CORVANE_WINE NAMES wine REQUIRED)
find_program(CORVANE_WINESERVER NAMES wineserver PATHS /usr/lib/wine REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
# Listing a program's tests may wait for the Wine prefix to be created first.
set(CORVANE_DISCOVERY_TIMEOUT 300)

# The Linux build folder (the "dev" preset) for what stays a Linux program: the simulator stand-in
# that end-to-end tests of the Windows libraries talk to, and build-time generators.
set(CORVANE_HOST_BUILD_DIR ${PROJECT_SOURCE_DIR}/build CACHE PATH "Linux build folder with host programs")

# corvane_host_program(<var> <name>): the path of a program of the Linux build folder.
function(corvane_host_program var name)
  set(${var} ${CORVANE_HOST_BUILD_DIR}/bin/${name} PARENT_SCOPE)
endfunction()

# Test programs write their standard output in binary mode: the text mode's CR LF line ends would
# reach GoogleTest's test discovery and every comparison with a Linux program's output.
find_file(CORVANE_MINGW_BINMODE binmode.o PATHS /usr/${CORVANE_MINGW_TRIPLE}/lib NO_DEFAULT_PATH REQUIRED)
function(corvane_windows_test_program target)
  target_link_options(${target} PRIVATE ${CORVANE_MINGW_BINMODE})
endfunction()

# corvane_windows_path(<var> <path>): a path of this machine as a Windows program under Wine names it
# (Wine's drive Z: is the Linux root).
function(corvane_windows_path var path)
  set(${var} "Z:${path}" PARENT_SCOPE)
endfunction()

# corvane_same_output_test(<name> <Linux program> <Windows target> [ARGS a|b ...] [LABELS ...]): the
# Windows program under Wine prints exactly what the program of that name in the Linux build folder
# prints. The Linux program must have been built (scripts/test windows does so).
function(corvane_same_output_test name host_program target)
  cmake_parse_arguments(S "" "" "ARGS;LABELS" ${ARGN})
  corvane_host_program(host ${host_program})
  string(REPLACE ";" "|" args "${S_ARGS}")
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DLINUX_PROGRAM=${host} -DWINDOWS_PROGRAM=$<TARGET_FILE:${target}>
                   -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} -DARGS=${args}
                   -P ${PROJECT_SOURCE_DIR}/cmake/SameOutput.cmake)
  set_tests_properties(${name} PROPERTIES REQUIRED_FILES ${host} LABELS "${S_LABELS}")
endfunction()

# corvane_simhost_test(<name> <target> [LABELS ...]): runs the Windows test program under Wine
# against the Linux build folder's simulator stand-in, which run-with-simhost.sh starts and stops;
# SIMCONNECT_HOST and SIMHOST_CONTROL (its control port) name it. Every test case of the program
# runs in this one ctest test.
function(corvane_simhost_test name target)
  cmake_parse_arguments(S "" "" "LABELS" ${ARGN})
  corvane_host_program(simhost simhost)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/cmake/run-with-simhost.sh ${simhost} ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:${target}>)
  set_tests_properties(${name} PROPERTIES REQUIRED_FILES ${simhost} LABELS "${S_LABELS}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VersionResource.cmake)

# DLLs and their import libraries go to lib/, as shared libraries do on Linux; programs stay in bin/.
# Every program and DLL gets its version resource.
# Called at the end of the top-level CMakeLists.txt, so it reaches every DLL of every folder.
function(corvane_windows_layout)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
                                                   ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
      endif()
      if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "EXECUTABLE")
        corvane_version_resource(${target})
      endif()
    endforeach()
  endwhile()
endfunction()
