# Airport facility records, the generated airport files and the taxi network.
set(AEROHUB_AIRPORT_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/src/utils/byte_reader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/utils/duration_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/utils/airport_output.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/utils/path_calculator.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/record_layout.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/facility_data.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/runway_data.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/facility_record.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/airport_collector.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/airport_collector_ai.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/approach_assembly.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/airport_json.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/airport_assembly.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/traffic_assembly.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/airport_replay.cpp
)
target_sources(aerohub_core PRIVATE ${AEROHUB_AIRPORT_SOURCES})

set(AEROHUB_AIRPORT_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests/airport)
corvane_add_test(aerohub_airport_test
  SOURCES
    ${AEROHUB_AIRPORT_TEST_DIR}/byte_decoding_test.cpp
    ${AEROHUB_AIRPORT_TEST_DIR}/airport_collector_test.cpp
    ${AEROHUB_AIRPORT_TEST_DIR}/collector_json_test.cpp
    ${AEROHUB_AIRPORT_TEST_DIR}/airport_json_test.cpp
    ${AEROHUB_AIRPORT_TEST_DIR}/approach_assembly_test.cpp
    ${AEROHUB_AIRPORT_TEST_DIR}/path_calculator_test.cpp
    ${AEROHUB_AIRPORT_TEST_DIR}/airport_files_test.cpp
    ${AEROHUB_AIRPORT_TEST_DIR}/pairwise_reference.cpp
    ${AEROHUB_AIRPORT_TEST_DIR}/synthetic_airport.cpp
  LIBS aerohub_core
  LABELS unit airport)
target_include_directories(aerohub_airport_test PRIVATE ${AEROHUB_AIRPORT_TEST_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_compile_definitions(aerohub_airport_test PRIVATE AIRPORT_TEST_DATA="${AEROHUB_AIRPORT_TEST_DIR}/data")

# The network step's benchmark, against the pairwise reference the tests keep.
if(CORVANE_BENCHMARKS)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_executable(aerohub_airport_bench
      ${CMAKE_CURRENT_SOURCE_DIR}/bench/airport_bench.cpp
      ${AEROHUB_AIRPORT_TEST_DIR}/pairwise_reference.cpp
      ${AEROHUB_AIRPORT_TEST_DIR}/synthetic_airport.cpp)
    target_include_directories(aerohub_airport_bench PRIVATE ${AEROHUB_AIRPORT_TEST_DIR})
    target_link_libraries(aerohub_airport_bench PRIVATE aerohub_core benchmark::benchmark corvane_warnings)
  endif()
endif()

# Fuzz targets need clang's libFuzzer; they build the airport sources themselves so that all of
# them carry the coverage instrumentation.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(AEROHUB_facility_record_fuzz_RUNS 3000)
  set(AEROHUB_collector_json_fuzz_RUNS 300)
  foreach(target facility_record_fuzz collector_json_fuzz)
    add_executable(aerohub_${target}
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/${target}.cpp
      ${AEROHUB_AIRPORT_SOURCES}
      ${CMAKE_CURRENT_SOURCE_DIR}/src/utils/json_writer.cpp)
    target_include_directories(aerohub_${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_compile_options(aerohub_${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(aerohub_${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(aerohub_${target} PRIVATE Boost::boost spdlog::spdlog fmt::fmt
                                                    nlohmann_json::nlohmann_json corvane_warnings)
    # A short bounded run from the seed corpus keeps the targets working; longer runs by hand.
    # New inputs go to a scratch folder in the build tree, never into the seed corpus.
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/fuzz-${target})
    add_test(NAME aerohub_${target}_smoke
             COMMAND sh -c "mkdir -p '${scratch}' && exec \"$0\" -runs=${AEROHUB_${target}_RUNS} -max_len=16384 -seed=1 '${scratch}' '${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/corpus/${target}'"
                     $<TARGET_FILE:aerohub_${target}>)
    set_tests_properties(aerohub_${target}_smoke PROPERTIES LABELS "fuzz;airport")
  endforeach()
endif()
