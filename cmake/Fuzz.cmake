# Fuzz targets, built one way for every component.
#
#   corvane_add_fuzzer(<target> <source> LIBS ... [SOURCES ...] [DEFINES ...] [FLAGS ...] [RUNS n])
#
# <source> is tests/fuzz/<name>_fuzz.cpp and its seed corpus tests/fuzz/corpus/<name>/, one input a
# file. With CORVANE_FUZZ (the fuzz preset: clang, ASan and UBSan, every object instrumented for
# coverage) the target is a libFuzzer program and its test a bounded run of RUNS inputs from the seed
# corpus, with FLAGS (libFuzzer options such as -max_len=); scripts/fuzz runs every target longer.
# Otherwise a small driver replays the seed corpus through the same entry point, so every build keeps
# the targets compiling and the corpus passing.

option(CORVANE_FUZZ "Build the fuzz targets with libFuzzer (clang, with CORVANE_SANITIZE)" OFF)
if(CORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs clang (libFuzzer): use the fuzz preset")
  endif()
  if(NOT CORVANE_SANITIZE)
    message(FATAL_ERROR "CORVANE_FUZZ goes with CORVANE_SANITIZE: use the fuzz preset")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
else()
  add_library(corvane_fuzz_replay STATIC ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)
  target_link_libraries(corvane_fuzz_replay PRIVATE corvane_warnings)
endif()

# Every fuzz target, for scripts/fuzz: `cmake --build --target corvane_fuzzers`, and one line per
# target in <build>/fuzz_targets.txt: name, program, seed corpus, libFuzzer options.
add_custom_target(corvane_fuzzers)
set_property(GLOBAL PROPERTY CORVANE_FUZZ_MANIFEST "")

function(corvane_add_fuzzer target source)
  # Fuzzing is a Linux-side tool; the Windows build ships the same parsers already fuzzed here.
  if(WIN32)
    return()
  endif()
  cmake_parse_arguments(F "" "RUNS" "SOURCES;LIBS;DEFINES;FLAGS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 10000)
  endif()
  cmake_path(ABSOLUTE_PATH source NORMALIZE)
  cmake_path(GET source STEM stem)
  if(NOT stem MATCHES "_fuzz$")
    message(FATAL_ERROR "corvane_add_fuzzer: ${source} is not named <name>_fuzz.cpp")
  endif()
  string(REGEX REPLACE "_fuzz$" "" name "${stem}")
  cmake_path(GET source PARENT_PATH dir)
  set(corpus ${dir}/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "corvane_add_fuzzer: no seed corpus ${corpus}")
  endif()

  add_executable(${target} ${source} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS} corvane_warnings)
  target_compile_definitions(${target} PRIVATE ${F_DEFINES})
  add_dependencies(corvane_fuzzers ${target})
  if(CORVANE_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    # New inputs and faults go to a scratch folder in the build tree, never into the seed corpus.
    set(scratch ${CMAKE_BINARY_DIR}/fuzz/${target})
    file(MAKE_DIRECTORY ${scratch})
    add_test(NAME ${target}
             COMMAND ${target} -runs=${F_RUNS} -seed=1 -artifact_prefix=${scratch}/ ${F_FLAGS} ${scratch} ${corpus})
  else()
    target_link_libraries(${target} PRIVATE corvane_fuzz_replay)
    add_test(NAME ${target} COMMAND ${target} ${corpus})
  endif()
  set_tests_properties(${target} PROPERTIES LABELS fuzz)
  list(JOIN F_FLAGS " " flags)
  set_property(GLOBAL APPEND_STRING PROPERTY CORVANE_FUZZ_MANIFEST
               "${target}|$<TARGET_FILE:${target}>|${corpus}|${flags}\n")
endfunction()

function(_corvane_write_fuzz_manifest)
  get_property(manifest GLOBAL PROPERTY CORVANE_FUZZ_MANIFEST)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${manifest}")
endfunction()
cmake_language(DEFER CALL _corvane_write_fuzz_manifest)
