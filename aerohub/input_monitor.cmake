# Push-to-talk and hotkeys: the monitor thread and the key-state source it polls, read from the X
# display.
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xi)
  message(FATAL_ERROR "the push-to-talk monitor needs the XInput 2 library (libxi-dev)")
endif()

target_sources(aerohub_core PRIVATE
  src/input/key_state_source.cpp
  src/input/virtual_keys.cpp
  src/input/x11_key_source.cpp
  src/manager/microphone_monitor.cpp)
target_link_libraries(aerohub_core PRIVATE X11::X11 X11::Xi)
target_compile_definitions(aerohub_core PUBLIC AEROHUB_HAS_MICROPHONE_MONITOR)

corvane_add_test(aerohub_microphone_monitor_test
  SOURCES tests/input/microphone_monitor_test.cpp
  LIBS aerohub_core
  LABELS unit)

corvane_add_test(aerohub_virtual_keys_test
  SOURCES tests/input/virtual_keys_test.cpp
  LIBS aerohub_core
  LABELS unit)

# The X tests start their own virtual display; without Xvfb (installed by the bootstrap) they are
# not built.
find_program(AEROHUB_XVFB Xvfb)
find_program(AEROHUB_XDOTOOL xdotool)
if(NOT AEROHUB_XVFB OR NOT TARGET X11::Xtst)
  message(WARNING "Xvfb or libXtst missing: the X key-state tests are not built (run scripts/bootstrap)")
  return()
endif()

add_library(aerohub_input_test_support STATIC tests/input/xvfb_server.cpp
                                               tests/input/x_injector.cpp)
target_include_directories(aerohub_input_test_support PUBLIC tests/input)
target_compile_definitions(aerohub_input_test_support PRIVATE AEROHUB_XVFB="${AEROHUB_XVFB}")
target_link_libraries(aerohub_input_test_support PUBLIC aerohub_test_support PRIVATE X11::X11 X11::Xtst corvane_warnings)

corvane_add_test(aerohub_x11_key_source_test
  SOURCES tests/input/x11_key_source_test.cpp tests/input/x11_sanitizer_suppressions.cpp
  LIBS aerohub_core aerohub_input_test_support
  LABELS unit)

# A real bridge under a virtual display, a WebSocket client and keys pressed with xdotool.
# The bridge target itself is declared after this file, under the same condition.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp AND AEROHUB_XDOTOOL)
  # The bridge probes the relay ports 57698 and 57699.
  corvane_add_test(aerohub_push_to_talk_e2e_test
    SOURCES tests/input/push_to_talk_e2e_test.cpp
    LIBS aerohub_input_test_support
    LABELS e2e
    RESOURCE_LOCK relay_ports)
  target_compile_definitions(aerohub_push_to_talk_e2e_test PRIVATE
    AEROHUB_EXECUTABLE="$<TARGET_FILE:aerohub>" AEROHUB_XDOTOOL="${AEROHUB_XDOTOOL}")
  add_dependencies(aerohub_push_to_talk_e2e_test aerohub)
endif()
