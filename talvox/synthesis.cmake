# Synthesis half of the speech library: the inference runtime, the voice models, WAV output and
# their exports. Included by CMakeLists.txt once talvox_core and Talvox exist.

# The inference runtime, unpacked by scripts/bootstrap.d/20-onnxruntime.sh. The library is copied
# beside our own shared libraries, where their $ORIGIN run path finds it.
set(TALVOX_ORT_DIR "${PROJECT_SOURCE_DIR}/third_party/onnxruntime" CACHE PATH
    "ONNX Runtime headers (include/) and libonnxruntime.so.1 (lib/)")
if(NOT EXISTS "${TALVOX_ORT_DIR}/include/onnxruntime_c_api.h"
   OR NOT EXISTS "${TALVOX_ORT_DIR}/lib/libonnxruntime.so.1")
  message(FATAL_ERROR "ONNX Runtime not found in ${TALVOX_ORT_DIR}: run scripts/bootstrap")
endif()
configure_file("${TALVOX_ORT_DIR}/lib/libonnxruntime.so.1"
               "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/libonnxruntime.so.1" COPYONLY)
if(NOT TARGET talvox_onnxruntime)
  add_library(talvox_onnxruntime SHARED IMPORTED GLOBAL)
  set_target_properties(talvox_onnxruntime PROPERTIES
    IMPORTED_LOCATION "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/libonnxruntime.so.1"
    IMPORTED_SONAME "libonnxruntime.so.1"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${TALVOX_ORT_DIR}/include"
    INTERFACE_INCLUDE_DIRECTORIES "${TALVOX_ORT_DIR}/include")
endif()

target_sources(talvox_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/onnx_runtime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/voice_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/wav_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/synthesis.cpp)
target_link_libraries(talvox_core PUBLIC talvox_onnxruntime ${CMAKE_DL_LIBS})
target_sources(Talvox PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/exports_synthesis.cpp)

# Voice models 1001, 1002 and 1007. No trained voice can be fetched on the build machines, so by
# default small synthetic graphs with the same inputs and output stand in for them (README.md).
# Point these at real Piper voice files (.onnx) to build those in instead.
set(TALVOX_VOICE_MODEL_1001 "" CACHE FILEPATH "Piper voice for model 1001 (904 speakers); empty: synthetic")
set(TALVOX_VOICE_MODEL_1002 "" CACHE FILEPATH "Piper voice for model 1002 (109 speakers); empty: synthetic")
set(TALVOX_VOICE_MODEL_1007 "" CACHE FILEPATH "Piper voice for model 1007 (375 speakers); empty: synthetic")

# Debian's ONNX bindings live with the system interpreter, which may not be the first python3 on PATH.
if(NOT TALVOX_PYTHON)
  foreach(candidate /usr/bin/python3 python3)
    find_program(_talvox_python_${candidate} NAMES ${candidate} NO_CACHE)
    set(_exe "${_talvox_python_${candidate}}")
    if(_exe)
      execute_process(COMMAND "${_exe}" -c "import onnx, numpy" RESULT_VARIABLE _rc
                      OUTPUT_QUIET ERROR_QUIET)
      if(_rc EQUAL 0)
        set(TALVOX_PYTHON "${_exe}" CACHE FILEPATH "Python 3 with the onnx module (voice models)")
        break()
      endif()
    endif()
  endforeach()
endif()

set(_talvox_voice_dir "${CMAKE_CURRENT_BINARY_DIR}/voices")
set(_talvox_voice_script "${CMAKE_CURRENT_LIST_DIR}/tools/make_voice_models.py")
set(TALVOX_SYNTHETIC_VOICES "")
foreach(model 1001 1002 1007)
  if(TALVOX_VOICE_MODEL_${model})
    if(NOT EXISTS "${TALVOX_VOICE_MODEL_${model}}")
      message(FATAL_ERROR "TALVOX_VOICE_MODEL_${model}: no such file ${TALVOX_VOICE_MODEL_${model}}")
    endif()
    set(_voice_file "${TALVOX_VOICE_MODEL_${model}}")
  else()
    if(NOT TALVOX_PYTHON)
      message(FATAL_ERROR "No python3 with the onnx module for the voice models: run scripts/bootstrap")
    endif()
    set(_voice_file "${_talvox_voice_dir}/voice_${model}.onnx")
    add_custom_command(OUTPUT "${_voice_file}"
      COMMAND "${TALVOX_PYTHON}" "${_talvox_voice_script}" "${_talvox_voice_dir}" ${model}
      DEPENDS "${_talvox_voice_script}"
      COMMENT "Generating synthetic voice model ${model}"
      VERBATIM)
    list(APPEND TALVOX_SYNTHETIC_VOICES ${model})
  endif()
  set(TALVOX_VOICE_FILE_${model} "${_voice_file}")
  talvox_embed_resource(talvox_core ${model} "${_voice_file}")
endforeach()
add_custom_target(talvox_voice_models DEPENDS
  $<$<NOT:$<BOOL:${TALVOX_VOICE_MODEL_1001}>>:${_talvox_voice_dir}/voice_1001.onnx>
  $<$<NOT:$<BOOL:${TALVOX_VOICE_MODEL_1002}>>:${_talvox_voice_dir}/voice_1002.onnx>
  $<$<NOT:$<BOOL:${TALVOX_VOICE_MODEL_1007}>>:${_talvox_voice_dir}/voice_1007.onnx>)
add_dependencies(talvox_core talvox_voice_models)
message(STATUS "Talvox voice models built from the synthetic generator: ${TALVOX_SYNTHETIC_VOICES}")

# Tests.
set(_talvox_synth_tests ${CMAKE_CURRENT_LIST_DIR}/tests)
corvane_add_test(talvox_wav_test SOURCES ${_talvox_synth_tests}/wav_writer_test.cpp
                 LIBS talvox_core talvox_sanitizer_hooks LABELS unit)
corvane_add_test(talvox_voice_model_test SOURCES ${_talvox_synth_tests}/voice_model_test.cpp
                 LIBS talvox_core talvox_sanitizer_hooks LABELS unit)
list(JOIN TALVOX_SYNTHETIC_VOICES "," _talvox_synthetic_list)
target_compile_definitions(talvox_voice_model_test PRIVATE
  TALVOX_SYNTHETIC_VOICES="${_talvox_synthetic_list}")
corvane_add_test(talvox_synthesis_test SOURCES ${_talvox_synth_tests}/synthesis_test.cpp
                 LIBS talvox_core talvox_sanitizer_hooks LABELS unit)
corvane_add_test(talvox_synthesis_exports_test
                 SOURCES ${_talvox_synth_tests}/synthesis_exports_test.cpp
                 LIBS Talvox talvox_sanitizer_hooks LABELS unit)
target_include_directories(talvox_synthesis_exports_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src)

# The C++ runtime's template instances in talvox_core carry default visibility; only the Talvox_
# functions are the library's interface.
target_link_options(Talvox PRIVATE -Wl,--exclude-libs,ALL)

if(CORVANE_BENCHMARKS)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_executable(talvox_synthesis_bench ${_talvox_synth_tests}/synthesis_benchmark.cpp)
    target_link_libraries(talvox_synthesis_bench PRIVATE talvox_core benchmark::benchmark corvane_warnings)
  endif()
endif()

# A command-line speaker for demonstrations: text in, WAV file out, through the exports only.
add_executable(talvox_speak ${CMAKE_CURRENT_LIST_DIR}/tools/talvox_speak.cpp)
target_link_libraries(talvox_speak PRIVATE Talvox corvane_warnings)

# libFuzzer targets (clang only): cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
# -DCORVANE_SANITIZE=ON -DTALVOX_FUZZ=ON, then run bin/talvox_fuzz_* tests/fuzz/corpus_*.
option(TALVOX_FUZZ "Build the libFuzzer targets of the synthesis half" OFF)
if(TALVOX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TALVOX_FUZZ needs clang")
  endif()
  foreach(lib talvox_core talvox_logic)
    if(TARGET ${lib})
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endforeach()
  foreach(name split_phrases text)
    add_executable(talvox_fuzz_${name} ${_talvox_synth_tests}/fuzz/synthesis_${name}_fuzz.cpp)
    target_compile_options(talvox_fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(talvox_fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(talvox_fuzz_${name} PRIVATE talvox_core talvox_sanitizer_hooks corvane_warnings)
  endforeach()
endif()
