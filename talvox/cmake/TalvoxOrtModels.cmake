# The built-in voice models in ONNX Runtime's own format, which the library hands to the runtime to
# use in place: the runtime keeps no copy of the weights beside the library's pages, and loads without
# parsing the .onnx form. The Linux build converts each TALVOX_VOICE_FILE_<model> with the runtime's
# Python package (scripts/bootstrap.d/22-ort-tools.sh); the Windows build embeds the Linux build's
# files, as it does the .onnx ones.
#
# Sets TALVOX_ORT_FILE_<model> and the target talvox_ort_models, which also writes each stand-in
# graph in that format beside its .onnx file (TALVOX_STAND_IN_VOICE_DIR).
if(WIN32)
  set(_talvox_ort_dir ${talvox_host_dir}/ort)
  set(_talvox_ort_outputs "")
  foreach(model IN LISTS TALVOX_VOICES)
    set(TALVOX_ORT_FILE_${model} ${_talvox_ort_dir}/voice_${model}.ort)
    list(APPEND _talvox_ort_outputs ${TALVOX_ORT_FILE_${model}} ${TALVOX_STAND_IN_VOICE_DIR}/voice_${model}.ort)
  endforeach()
  # After the host build's other resources: two builds of one folder must not run at once.
  add_custom_target(talvox_ort_models
    COMMAND ${CMAKE_COMMAND} --build ${CORVANE_HOST_BUILD_DIR} --target talvox_ort_models
    BYPRODUCTS ${_talvox_ort_outputs}
    COMMENT "Voice models in the runtime's format, from the Linux build (${CORVANE_HOST_BUILD_DIR})"
    VERBATIM)
  add_dependencies(talvox_ort_models talvox_host_resources)
  add_dependencies(talvox_core talvox_ort_models)
  return()
endif()

set(TALVOX_ORT_PYTHON "${PROJECT_SOURCE_DIR}/third_party/ort-tools/bin/python" CACHE FILEPATH
    "Python with the onnxruntime package of the runtime's version (voice models in the runtime's format)")
execute_process(COMMAND "${TALVOX_ORT_PYTHON}" -c "import onnxruntime" RESULT_VARIABLE _talvox_ort_rc
                OUTPUT_QUIET ERROR_QUIET)
if(NOT _talvox_ort_rc EQUAL 0)
  message(FATAL_ERROR "No onnxruntime Python package at ${TALVOX_ORT_PYTHON}: run scripts/bootstrap")
endif()
set(_talvox_ort_script "${CMAKE_CURRENT_SOURCE_DIR}/tools/make_ort_model.py")
set(_talvox_ort_outputs "")
foreach(model IN LISTS TALVOX_VOICES)
  set(TALVOX_ORT_FILE_${model} ${CMAKE_CURRENT_BINARY_DIR}/ort/voice_${model}.ort)
  add_custom_command(OUTPUT ${TALVOX_ORT_FILE_${model}}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/ort
    COMMAND "${TALVOX_ORT_PYTHON}" "${_talvox_ort_script}" "${TALVOX_VOICE_FILE_${model}}" ${TALVOX_ORT_FILE_${model}}
    DEPENDS "${TALVOX_VOICE_FILE_${model}}" "${_talvox_ort_script}"
    COMMENT "Voice model ${model} in the runtime's format"
    VERBATIM)
  list(APPEND _talvox_ort_outputs ${TALVOX_ORT_FILE_${model}})
  # The stand-in graph in that format too, beside its .onnx form: the tests' fixture for the format.
  set(stand_in ${TALVOX_STAND_IN_VOICE_DIR}/voice_${model})
  add_custom_command(OUTPUT ${stand_in}.ort
    COMMAND "${TALVOX_ORT_PYTHON}" "${_talvox_ort_script}" ${stand_in}.onnx ${stand_in}.ort
    DEPENDS ${stand_in}.onnx "${_talvox_ort_script}"
    COMMENT "Stand-in voice graph ${model} in the runtime's format"
    VERBATIM)
  list(APPEND _talvox_ort_outputs ${stand_in}.ort)
endforeach()
add_custom_target(talvox_ort_models ALL DEPENDS ${_talvox_ort_outputs})
add_dependencies(talvox_ort_models talvox_voice_models)
# The tests that load the stand-ins in that format link talvox_core.
add_dependencies(talvox_core talvox_ort_models)
