# The stand-in voice graphs (Linux builds): the test fixtures in every build, and the built-in voices of a build
# without trained ones. Debian's ONNX bindings live with the system interpreter, which may not be
# the first python3 on PATH.
if(NOT TALVOX_PYTHON)
  foreach(candidate /usr/bin/python3 python3)
    find_program(_talvox_python_${candidate} NAMES ${candidate} NO_CACHE)
    set(_exe "${_talvox_python_${candidate}}")
    if(_exe)
      execute_process(COMMAND "${_exe}" -c "import onnx, numpy" RESULT_VARIABLE _rc
                      OUTPUT_QUIET ERROR_QUIET)
      if(_rc EQUAL 0)
        set(TALVOX_PYTHON "${_exe}" CACHE FILEPATH "Python 3 with the onnx module (stand-in voice graphs)")
        break()
      endif()
    endif()
  endforeach()
endif()
if(NOT TALVOX_PYTHON)
  message(FATAL_ERROR "No python3 with the onnx module for the stand-in voice graphs: run scripts/bootstrap")
endif()

# One graph per voice of the table, with its stand-in configuration's speakers; the row's place in
# the table picks the graph's pitch and output layout.
set(_talvox_voice_script "${CMAKE_CURRENT_SOURCE_DIR}/tools/make_voice_models.py")
set(_talvox_stand_ins "")
set(_talvox_variant 0)
foreach(model IN LISTS TALVOX_VOICES)
  set(config_file "${CMAKE_CURRENT_SOURCE_DIR}/resources/voice_config_${TALVOX_VOICE_CONFIG_ID_${model}}.json")
  add_custom_command(OUTPUT "${TALVOX_STAND_IN_VOICE_DIR}/voice_${model}.onnx"
    COMMAND "${TALVOX_PYTHON}" "${_talvox_voice_script}" "${TALVOX_STAND_IN_VOICE_DIR}" ${model} "${config_file}"
            ${_talvox_variant}
    DEPENDS "${_talvox_voice_script}" "${config_file}"
    COMMENT "Generating stand-in voice graph ${model}"
    VERBATIM)
  list(APPEND _talvox_stand_ins "${TALVOX_STAND_IN_VOICE_DIR}/voice_${model}.onnx")
  math(EXPR _talvox_variant "${_talvox_variant} + 1")
endforeach()
add_custom_target(talvox_voice_models ALL DEPENDS ${_talvox_stand_ins})
