# Warnings as an INTERFACE target, linked PRIVATE by each of our targets, so third-party code
# compiled alongside keeps its own flags.
add_library(corvane_warnings INTERFACE)
target_compile_options(corvane_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wimplicit-fallthrough -Wsuggest-override
  # Optimised builds report inlined library code under this one; it guards our debug builds.
  $<$<CONFIG:Debug>:-Wnull-dereference>)
if(CORVANE_WARNINGS_AS_ERRORS)
  target_compile_options(corvane_warnings INTERFACE -Werror)
endif()

# Sanitizers apply to everything built here, so instrumented and plain objects never mix.
if(CORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CORVANE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Seconds a test program may take to list its tests (Wine's first start in a build folder is slow).
if(NOT DEFINED CORVANE_DISCOVERY_TIMEOUT)
  set(CORVANE_DISCOVERY_TIMEOUT 60)
endif()

# Asio and Beast as every target that uses them must see them: the settings change inline code, so
# they travel with the libraries (PUBLIC) to every object that includes the headers.
find_package(Boost 1.74 REQUIRED COMPONENTS system)
find_package(Threads REQUIRED)
add_library(corvane_asio INTERFACE)
target_link_libraries(corvane_asio INTERFACE Boost::boost Boost::system Threads::Threads)
target_compile_definitions(corvane_asio INTERFACE
  BOOST_ASIO_NO_DEPRECATED BOOST_BEAST_USE_STD_STRING_VIEW
  # ThreadSanitizer does not understand Asio's standalone fences; plain atomics it can follow.
  $<$<BOOL:${CORVANE_TSAN}>:BOOST_ASIO_DISABLE_FENCED_BLOCK>
  # Boost 1.74 sees C++20 coroutines only under GCC; clang (the fuzz build) has them as well.
  $<$<CXX_COMPILER_ID:Clang>:BOOST_ASIO_HAS_CO_AWAIT=1>)
# Boost 1.74's asio/awaitable.hpp uses std::exchange without including <utility>.
target_compile_options(corvane_asio INTERFACE -include utility)

if(CORVANE_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Fuzz.cmake)

# corvane_add_test(name SOURCES ... LIBS ... [LABELS ...] [RESOURCE_LOCK ...])
# RESOURCE_LOCK names what the tests hold alone (fixed ports such as "relay_ports").
function(corvane_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main corvane_warnings)
  if(WIN32)
    corvane_windows_test_program(${name})
  endif()
  set(props)
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT ${CORVANE_DISCOVERY_TIMEOUT} TEST_LIST ${name}_TESTS PROPERTIES ${props})
  # Discovery passes its properties through several unquoted expansions, which split a list of
  # labels into property names; the labels go on by name once the tests are known.
  if(T_LABELS)
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_file}
         "foreach(test IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\")\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()

# corvane_check_exports(target expected_list_file [DEF module_definition_file]): ctest compares the
# library's exports (nm -D, or a DLL's export table) with the promised list.
function(corvane_check_exports target expected)
  cmake_parse_arguments(E "" "DEF" "" ${ARGN})
  set(args -DLIBRARY=$<TARGET_FILE:${target}> -DEXPECTED=${expected})
  if(WIN32)
    list(APPEND args -DOBJDUMP=${CMAKE_OBJDUMP} -DNM=${CMAKE_NM})
    if(E_DEF)
      list(APPEND args -DDEF=${E_DEF})
    endif()
  endif()
  add_test(NAME ${target}_exports COMMAND ${CMAKE_COMMAND} ${args} -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
  set_tests_properties(${target}_exports PROPERTIES LABELS unit)
endfunction()
