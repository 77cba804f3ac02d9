# libFuzzer targets for the parsers, built with clang++ whatever compiler builds the rest (libFuzzer
# is clang's), always with ASan and UBSan, and each run for a few seconds as a test. By hand, longer:
#   build/talvox/tests/fuzz/talvox_fuzz_<name> -max_total_time=600 <scratch dir> talvox/tests/fuzz/corpus_<name>
#
#   talvox_add_fuzzer(<name> <source> [DEFINES ...])
# compiles <source> with the text-half logic sources (talvox_fuzz_sources) into talvox_fuzz_<name>.

find_program(TALVOX_CLANGXX NAMES clang++ clang++-14)
option(TALVOX_FUZZ_SMOKE "Build the parser fuzz targets with clang++ and run each briefly as a test" ON)
set(TALVOX_FUZZ_SECONDS 5 CACHE STRING "How long each parser fuzz test runs")

set(talvox_fuzz_flags -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
set(talvox_fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz)

# The logic objects once, shared by every fuzz target.
function(talvox_fuzz_logic out_var)
  set(objects "")
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/talvox/src/*.h)
  foreach(source IN LISTS ARGN)
    get_filename_component(stem ${source} NAME_WE)
    set(object ${talvox_fuzz_dir}/logic/${stem}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${TALVOX_CLANGXX} ${talvox_fuzz_flags} -fsanitize=fuzzer-no-link -c ${source}
              -I${PROJECT_SOURCE_DIR}/talvox/src -I${PROJECT_SOURCE_DIR}/talvox/include -o ${object}
      DEPENDS ${source} ${headers}
      COMMENT "Fuzz build of ${stem}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${out_var} ${objects} PARENT_SCOPE)
endfunction()

function(talvox_add_fuzzer name source)
  cmake_parse_arguments(F "" "" "DEFINES;OBJECTS" ${ARGN})
  set(binary ${talvox_fuzz_dir}/talvox_fuzz_${name})
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/talvox/src/*.h)
  list(TRANSFORM F_DEFINES PREPEND -D)
  add_custom_command(OUTPUT ${binary}
    COMMAND ${TALVOX_CLANGXX} ${talvox_fuzz_flags} ${F_DEFINES} ${source} ${F_OBJECTS}
            -I${PROJECT_SOURCE_DIR}/talvox/src -I${PROJECT_SOURCE_DIR}/talvox/include -o ${binary}
    DEPENDS ${source} ${headers} ${F_OBJECTS}
    COMMENT "Fuzz target talvox_fuzz_${name}"
    VERBATIM)
  add_custom_target(talvox_fuzz_${name}_build ALL DEPENDS ${binary})
  # New inputs go to the scratch folder (the first one); the seed corpus in the tree stays as it is.
  file(MAKE_DIRECTORY ${talvox_fuzz_dir}/found_${name})
  add_test(NAME talvox_fuzz_${name}
           COMMAND ${binary} -max_total_time=${TALVOX_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                   ${talvox_fuzz_dir}/found_${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus_${name})
  set_tests_properties(talvox_fuzz_${name} PROPERTIES LABELS "fuzz")
endfunction()
