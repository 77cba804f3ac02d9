# Which voice stands behind each model of the voice table (talvox/voices/voices.lock), Linux builds.
#
# In order of preference, for each model:
#   1. a voice of the builder's choosing: TALVOX_VOICE_MODEL_<model> (a Piper .onnx) and
#      TALVOX_VOICE_CONFIG_<config> (its .onnx.json; default: the .onnx path with ".json" added);
#   2. the trained voice of the table that scripts/bootstrap fetched into TALVOX_VOICE_DIR (its
#      stamp is the table's key, every file has the table's size);
#   3. the generated stand-in graph with the stand-in configuration resources/voice_config_<config>.json,
#      announced loudly: such a build makes tones, not speech.
# The stand-in graphs are generated in every build all the same: the tests load them from files.
#
# Sets, besides what talvox_read_voice_table does: TALVOX_VOICE_FILE_<model>,
# TALVOX_CONFIG_FILE_<config>, TALVOX_VOICE_SOURCE_<model> (what the voice is, for --help and the
# summary), TALVOX_STAND_IN_VOICES (models left to stand-ins), TALVOX_STAND_IN_VOICE_DIR. The Windows
# build reads the same from this build's manifest (cmake/TalvoxHostResources.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/TalvoxVoiceTable.cmake)

set(TALVOX_VOICE_DIR "${PROJECT_SOURCE_DIR}/third_party/voices" CACHE PATH
    "Trained voices of talvox/voices/voices.lock, as scripts/bootstrap fetched them")
set(TALVOX_STAND_IN_VOICE_DIR "${CMAKE_CURRENT_BINARY_DIR}/voices")
set(_talvox_lock "${CMAKE_CURRENT_SOURCE_DIR}/voices/voices.lock")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_talvox_lock}")
talvox_read_voice_table("${_talvox_lock}")

# Whether the fetched copy of every file is the one the table names.
set(_talvox_stamp "")
if(EXISTS "${TALVOX_VOICE_DIR}/.stamp")
  file(STRINGS "${TALVOX_VOICE_DIR}/.stamp" _talvox_stamp LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TALVOX_VOICE_DIR}/.stamp")
endif()
set(_talvox_fetched_ok TRUE)
if(NOT _talvox_stamp STREQUAL TALVOX_VOICE_LOCK_KEY)
  set(_talvox_fetched_ok FALSE)
endif()
string(REGEX MATCHALL "file [^ ]+ [0-9]+" _talvox_files "${TALVOX_VOICE_FETCH_LIST}")
foreach(entry IN LISTS _talvox_files)
  string(REPLACE " " ";" entry "${entry}")
  list(GET entry 1 name)
  list(GET entry 2 size)
  set(actual -1)
  if(EXISTS "${TALVOX_VOICE_DIR}/${name}")
    file(SIZE "${TALVOX_VOICE_DIR}/${name}" actual)
  endif()
  if(NOT actual EQUAL size)
    set(_talvox_fetched_ok FALSE)
  endif()
endforeach()

set(TALVOX_STAND_IN_VOICES "")
set(_talvox_summary "")
foreach(model IN LISTS TALVOX_VOICES)
  set(config ${TALVOX_VOICE_CONFIG_ID_${model}})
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
    set(TALVOX_VOICE_SOURCE_${model} "${name} (the builder's own, from ${voice})")
  elseif(_talvox_fetched_ok)
    set(voice "${TALVOX_VOICE_DIR}/${TALVOX_VOICE_TABLE_NAME_${model}}.onnx")
    set(voice_config "${voice}.json")
    string(SUBSTRING "${TALVOX_VOICE_REVISION_${model}}" 0 7 short)
    string(CONCAT TALVOX_VOICE_SOURCE_${model} "${TALVOX_VOICE_TABLE_NAME_${model}} (trained; huggingface.co "
                  "${TALVOX_VOICE_REPOSITORY_${model}} at ${short}, ${TALVOX_VOICE_PATH_${model}}.onnx)")
  else()
    set(voice "${TALVOX_STAND_IN_VOICE_DIR}/voice_${model}.onnx")
    set(voice_config "${CMAKE_CURRENT_SOURCE_DIR}/resources/voice_config_${config}.json")
    set(TALVOX_VOICE_SOURCE_${model} "STAND-IN: a generated graph that makes tones, not speech")
    list(APPEND TALVOX_STAND_IN_VOICES ${model})
  endif()
  set(TALVOX_VOICE_FILE_${model} "${voice}")
  set(TALVOX_CONFIG_FILE_${config} "${voice_config}")
  string(APPEND _talvox_summary "  ${model} (configuration ${config}): ${TALVOX_VOICE_SOURCE_${model}}\n")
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
