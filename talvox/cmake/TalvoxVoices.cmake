# Which voice stands behind models 1001, 1002 and 1007 and configurations 1004, 1005 and 1008.
#
# In order of preference, for each model:
#   1. a voice of the builder's choosing: TALVOX_VOICE_MODEL_<model> (a Piper .onnx) and
#      TALVOX_VOICE_CONFIG_<config> (its .onnx.json; default: the .onnx path with ".json" added);
#   2. the trained voice of talvox/voices/voices.lock that scripts/bootstrap fetched into
#      TALVOX_VOICE_DIR (its stamp names this lock, every file has the lock's size);
#   3. the generated stand-in graph with the stand-in configuration resources/voice_config_<config>.json,
#      announced loudly: such a build makes tones, not speech.
# The stand-in graphs are generated in every build all the same: the tests load them from files.
#
# Sets, for every model: TALVOX_VOICE_FILE_<model>, TALVOX_CONFIG_FILE_<config>, TALVOX_VOICE_NAME_<model>
# (what the voice is, for --help and the summary); TALVOX_STAND_IN_VOICES (models left to stand-ins);
# TALVOX_STAND_IN_VOICE_DIR. Writes the same into talvox/voices.cmake of the build folder, which the
# Windows build reads.

set(TALVOX_VOICE_DIR "${PROJECT_SOURCE_DIR}/third_party/voices" CACHE PATH
    "Trained voices of talvox/voices/voices.lock, as scripts/bootstrap fetched them")
set(TALVOX_STAND_IN_VOICE_DIR "${CMAKE_CURRENT_BINARY_DIR}/voices")
set(_talvox_lock "${CMAKE_CURRENT_SOURCE_DIR}/voices/voices.lock")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_talvox_lock}")

file(STRINGS "${_talvox_lock}" _talvox_lock_lines REGEX "^(voice|file) ")
file(SHA256 "${_talvox_lock}" _talvox_lock_sum)
string(SUBSTRING "${_talvox_lock_sum}" 0 16 _talvox_lock_key)
set(_talvox_stamp "")
if(EXISTS "${TALVOX_VOICE_DIR}/.stamp")
  file(STRINGS "${TALVOX_VOICE_DIR}/.stamp" _talvox_stamp LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TALVOX_VOICE_DIR}/.stamp")
endif()

# The lock's voices, and whether the fetched copy of each file is the one it names.
set(_talvox_fetched_ok TRUE)
if(NOT _talvox_stamp STREQUAL _talvox_lock_key)
  set(_talvox_fetched_ok FALSE)
endif()
foreach(line IN LISTS _talvox_lock_lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 kind)
  if(kind STREQUAL "voice")
    list(GET fields 1 model)
    list(GET fields 2 config)
    list(GET fields 3 repository)
    list(GET fields 4 revision)
    list(GET fields 5 path)
    cmake_path(GET path FILENAME base)
    set(_talvox_lock_config_${model} ${config})
    set(_talvox_lock_base_${model} ${base})
    string(SUBSTRING "${revision}" 0 7 short)
    set(_talvox_lock_name_${model} "${base} (trained; huggingface.co ${repository} at ${short}, ${path}.onnx)")
  else()
    list(GET fields 1 name)
    list(GET fields 2 size)
    if(EXISTS "${TALVOX_VOICE_DIR}/${name}")
      file(SIZE "${TALVOX_VOICE_DIR}/${name}" actual)
    else()
      set(actual -1)
    endif()
    if(NOT actual EQUAL size)
      set(_talvox_fetched_ok FALSE)
    endif()
  endif()
endforeach()

set(TALVOX_STAND_IN_VOICES "")
set(_talvox_summary "")
foreach(model 1001 1002 1007)
  set(config ${_talvox_lock_config_${model}})
  set(TALVOX_VOICE_MODEL_${model} "" CACHE FILEPATH "A Piper voice (.onnx) to build in as model ${model}")
  set(TALVOX_VOICE_CONFIG_${config} "" CACHE FILEPATH
      "Its configuration (.onnx.json), built in as ${config}; empty: the model's path with .json added")
  if(TALVOX_VOICE_MODEL_${model})
    set(voice "${TALVOX_VOICE_MODEL_${model}}")
    set(voice_config "${TALVOX_VOICE_CONFIG_${config}}")
    if(NOT voice_config)
      set(voice_config "${voice}.json")
    endif()
    foreach(f "${voice}" "${voice_config}")
      if(NOT EXISTS "${f}")
        message(FATAL_ERROR "Talvox voice ${model}: no such file ${f} (TALVOX_VOICE_MODEL_${model}, "
                            "TALVOX_VOICE_CONFIG_${config})")
      endif()
    endforeach()
    cmake_path(GET voice FILENAME name)
    set(TALVOX_VOICE_NAME_${model} "${name} (the builder's own, from ${voice})")
  elseif(_talvox_fetched_ok)
    set(voice "${TALVOX_VOICE_DIR}/${_talvox_lock_base_${model}}.onnx")
    set(voice_config "${voice}.json")
    set(TALVOX_VOICE_NAME_${model} "${_talvox_lock_name_${model}}")
  else()
    set(voice "${TALVOX_STAND_IN_VOICE_DIR}/voice_${model}.onnx")
    set(voice_config "${CMAKE_CURRENT_SOURCE_DIR}/resources/voice_config_${config}.json")
    set(TALVOX_VOICE_NAME_${model} "STAND-IN: a generated graph that makes tones, not speech")
    list(APPEND TALVOX_STAND_IN_VOICES ${model})
  endif()
  set(TALVOX_VOICE_FILE_${model} "${voice}")
  set(TALVOX_CONFIG_FILE_${config} "${voice_config}")
  set(TALVOX_VOICE_CONFIG_ID_${model} ${config})
  string(APPEND _talvox_summary "  ${model} (configuration ${config}): ${TALVOX_VOICE_NAME_${model}}\n")
endforeach()

if(TALVOX_STAND_IN_VOICES)
  list(JOIN TALVOX_STAND_IN_VOICES ", " _talvox_stand_in_text)
  message(WARNING
    "\n##############################################################################\n"
    "Talvox voices ${_talvox_stand_in_text} are STAND-INS: this build makes tones, not speech.\n"
    "The trained voices of talvox/voices/voices.lock are not in ${TALVOX_VOICE_DIR}:\n"
    "run scripts/bootstrap where huggingface.co can be reached, then configure again.\n"
    "##############################################################################\n"
    "${_talvox_summary}")
else()
  message(STATUS "Talvox voices:\n${_talvox_summary}")
endif()

# For the Windows build, which embeds the same files.
set(_talvox_voice_record "# Written by talvox/cmake/TalvoxVoices.cmake: the voices this build carries.\n")
string(APPEND _talvox_voice_record "set(TALVOX_STAND_IN_VOICES \"${TALVOX_STAND_IN_VOICES}\")\n")
foreach(model 1001 1002 1007)
  set(config ${TALVOX_VOICE_CONFIG_ID_${model}})
  string(APPEND _talvox_voice_record
    "set(TALVOX_VOICE_FILE_${model} [==[${TALVOX_VOICE_FILE_${model}}]==])\n"
    "set(TALVOX_CONFIG_FILE_${config} [==[${TALVOX_CONFIG_FILE_${config}}]==])\n"
    "set(TALVOX_VOICE_NAME_${model} [==[${TALVOX_VOICE_NAME_${model}}]==])\n"
    "set(TALVOX_VOICE_CONFIG_ID_${model} ${config})\n")
endforeach()
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/voices.cmake" CONTENT "${_talvox_voice_record}" @ONLY)
