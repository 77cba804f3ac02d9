# The simulator link, the collector thread and the aircraft records it produces.
set(AEROHUB_LINK_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/src/simconnect/dispatch.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/simconnect/sim_connect_error.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/airplane_data.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/sim_types/ai_craft_data.cpp
)
target_sources(aerohub_core PRIVATE
  ${AEROHUB_LINK_SOURCES}
  src/simconnect/sim_connect.cpp
  src/manager/facility_request.cpp
  src/manager/sim_collector.cpp)
target_link_libraries(aerohub_core PUBLIC simconnect)
target_compile_definitions(aerohub_core PUBLIC AEROHUB_HAS_SIM_COLLECTOR)

set(AEROHUB_COLLECTOR_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests/collector)

corvane_add_test(aerohub_link_test
  SOURCES
    ${AEROHUB_COLLECTOR_TEST_DIR}/dispatch_test.cpp
    ${AEROHUB_COLLECTOR_TEST_DIR}/aircraft_records_test.cpp
  LIBS aerohub_core aerohub_test_support
  LABELS unit collector)

# The collector against the simulator stand-in running inside the test.
if(TARGET simhost_core)
  corvane_add_test(aerohub_collector_test
    SOURCES
      ${AEROHUB_COLLECTOR_TEST_DIR}/sim_connect_test.cpp
      ${AEROHUB_COLLECTOR_TEST_DIR}/sim_collector_test.cpp
      ${AEROHUB_COLLECTOR_TEST_DIR}/facility_request_test.cpp
    LIBS aerohub_core aerohub_test_support simhost_core
    LABELS unit collector)
endif()

# The real simulator stand-in, the real bridge and WebSocket clients.
if(TARGET simhost_core AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp)
  corvane_add_test(aerohub_collector_e2e_test
    SOURCES ${AEROHUB_COLLECTOR_TEST_DIR}/collector_e2e_test.cpp ${AEROHUB_COLLECTOR_TEST_DIR}/harvest_e2e_test.cpp
    LIBS aerohub_core aerohub_test_support simhost_core
    LABELS e2e collector
    RESOURCE_LOCK relay_ports)
  target_compile_definitions(aerohub_collector_e2e_test PRIVATE
    AEROHUB_EXECUTABLE="$<TARGET_FILE:aerohub>" SIMHOST_EXECUTABLE="$<TARGET_FILE:simhost>")
  add_dependencies(aerohub_collector_e2e_test aerohub simhost)
endif()

# Benchmarks: the JSON writer on the own-aircraft message and a float-heavy array next to "%.17g", and a
# harvest of the synthetic 10,000-path airport through the collector (streaming and decoding next to
# assembling).
if(CORVANE_BENCHMARKS)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_executable(aerohub_json_writer_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/json_writer_bench.cpp)
    target_link_libraries(aerohub_json_writer_bench PRIVATE aerohub_core benchmark::benchmark corvane_warnings)
    if(TARGET simhost_core)
      add_executable(aerohub_harvest_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/harvest_bench.cpp)
      target_link_libraries(aerohub_harvest_bench PRIVATE aerohub_core simhost_core benchmark::benchmark
                                                          corvane_warnings)
    endif()
  endif()
endif()

# The message decoder under libFuzzer (clang only), built from source so that all of it carries the
# coverage instrumentation.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND DEFINED AEROHUB_AIRPORT_SOURCES)
  add_executable(aerohub_dispatch_fuzz
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/dispatch_fuzz.cpp
    ${AEROHUB_LINK_SOURCES}
    ${CMAKE_CURRENT_SOURCE_DIR}/src/simconnect/sim_connect.cpp
    ${AEROHUB_AIRPORT_SOURCES}
    ${CMAKE_CURRENT_SOURCE_DIR}/src/utils/json_writer.cpp)
  target_include_directories(aerohub_dispatch_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                           $<TARGET_PROPERTY:simconnect,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(aerohub_dispatch_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(aerohub_dispatch_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(aerohub_dispatch_fuzz PRIVATE simconnect Boost::boost spdlog::spdlog fmt::fmt
                                                      nlohmann_json::nlohmann_json corvane_warnings)
  # A short bounded run from the seed corpus; new inputs go to a scratch folder in the build tree.
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/fuzz-dispatch)
  add_test(NAME aerohub_dispatch_fuzz_smoke
           COMMAND sh -c "mkdir -p '${scratch}' && exec \"$0\" -runs=50000 -max_len=2048 -seed=1 -close_fd_mask=1 '${scratch}' '${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/corpus/dispatch_fuzz'"
                   $<TARGET_FILE:aerohub_dispatch_fuzz>)
  set_tests_properties(aerohub_dispatch_fuzz_smoke PROPERTIES LABELS "fuzz;collector")
endif()
