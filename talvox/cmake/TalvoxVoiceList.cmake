# What this build carries for each voice of the table, written once from one loop: the manifest
# <build>/talvox/voices.json, which the benchmark, the release, the notices and the package tests
# read, and generated/built_in_voices.h (from built_in_voices.h.in), which the tools, the demo and
# the tests read through talvox_built_in_voice_list. A voice's inference defaults and sample rate are
# its configuration's own. Runs after the voices, lexicons and their files are chosen
# (cmake/TalvoxVoices.cmake or cmake/TalvoxHostResources.cmake).

function(_talvox_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A C++ float literal of a JSON number.
function(_talvox_float_literal out number)
  if(NOT number MATCHES "[.eE]")
    string(APPEND number ".0")
  endif()
  set(${out} "${number}F" PARENT_SCOPE)
endfunction()

set(_talvox_manifest "{\"voices\":[],\"lexicons\":[]}")
set(_talvox_voice_lines "")
set(_talvox_index 0)
foreach(model IN LISTS TALVOX_VOICES)
  set(config ${TALVOX_VOICE_CONFIG_ID_${model}})
  set(config_file "${TALVOX_CONFIG_FILE_${config}}")
  file(READ "${config_file}" config_text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${config_file}")
  string(JSON espeak_voice ERROR_VARIABLE missing GET "${config_text}" espeak voice)
  string(JSON sample_rate ERROR_VARIABLE missing_rate GET "${config_text}" audio sample_rate)
  string(JSON inference ERROR_VARIABLE missing_inference GET "${config_text}" inference)
  if(missing OR missing_rate OR missing_inference)
    message(FATAL_ERROR "Talvox voice ${model}: ${config_file} lacks \"espeak\".\"voice\", \"audio\".\"sample_rate\" "
                        "or \"inference\"")
  endif()

  if(model IN_LIST TALVOX_STAND_IN_VOICES)
    set(stand_in true)
  else()
    set(stand_in false)
  endif()
  _talvox_json_string(name_json "${TALVOX_VOICE_TABLE_NAME_${model}}")
  _talvox_json_string(model_file_json "${TALVOX_VOICE_FILE_${model}}")
  # What the library carries of it: the same model in the runtime's own format (TalvoxOrtModels.cmake).
  _talvox_json_string(built_in_file_json "${TALVOX_ORT_FILE_${model}}")
  _talvox_json_string(config_file_json "${config_file}")
  _talvox_json_string(espeak_json "${espeak_voice}")
  _talvox_json_string(source_json "${TALVOX_VOICE_SOURCE_${model}}")
  _talvox_json_string(repository_json "${TALVOX_VOICE_REPOSITORY_${model}}")
  _talvox_json_string(revision_json "${TALVOX_VOICE_REVISION_${model}}")
  _talvox_json_string(path_json "${TALVOX_VOICE_PATH_${model}}")
  _talvox_json_string(sha_json "${TALVOX_VOICE_SHA256_${model}}")
  _talvox_json_string(config_sha_json "${TALVOX_VOICE_CONFIG_SHA256_${model}}")
  set(scales "{}")
  set(header_scales "")
  foreach(scale noise_scale length_scale noise_w)
    string(JSON value ERROR_VARIABLE missing GET "${inference}" ${scale})
    if(missing)
      message(FATAL_ERROR "Talvox voice ${model}: ${config_file} has no \"inference\".\"${scale}\"")
    endif()
    string(JSON scales SET "${scales}" ${scale} "${value}")
    _talvox_float_literal(literal "${value}")
    string(APPEND header_scales "${literal}, ")
  endforeach()
  string(JSON _talvox_manifest SET "${_talvox_manifest}" voices ${_talvox_index} "{
    \"model\": ${model}, \"config\": ${config}, \"lexicon\": ${TALVOX_VOICE_LEXICON_${model}}, \"name\": ${name_json},
    \"stand_in\": ${stand_in}, \"model_file\": ${model_file_json}, \"built_in_file\": ${built_in_file_json}, \"config_file\": ${config_file_json},
    \"espeak_voice\": ${espeak_json}, \"sample_rate\": ${sample_rate}, \"inference\": ${scales},
    \"source\": ${source_json},
    \"hub\": {\"repository\": ${repository_json}, \"revision\": ${revision_json}, \"path\": ${path_json},
            \"sha256\": ${sha_json}, \"config_sha256\": ${config_sha_json}}}")
  math(EXPR _talvox_index "${_talvox_index} + 1")
  string(APPEND _talvox_voice_lines "    {${model}, ${TALVOX_VOICE_LEXICON_${model}}, ${config}, ${source_json}, "
                                    "${header_scales}${sample_rate}, ${stand_in}, ${model_file_json}, ${config_file_json}},\n")
endforeach()

set(_talvox_index 0)
foreach(lexicon IN LISTS TALVOX_LEXICONS)
  _talvox_json_string(file_json "${talvox_lexicon_dir}/lexicon_${lexicon}.bin")
  _talvox_json_string(words_json "${TALVOX_LEXICON_WORDS_${lexicon}}")
  string(JSON _talvox_manifest SET "${_talvox_manifest}" lexicons ${_talvox_index}
         "{\"id\": ${lexicon}, \"file\": ${file_json}, \"words\": ${words_json}}")
  math(EXPR _talvox_index "${_talvox_index} + 1")
endforeach()

# Rewritten only when it changes, so its readers rebuild only then.
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/voices.json.new" "${_talvox_manifest}\n")
configure_file("${CMAKE_CURRENT_BINARY_DIR}/voices.json.new" "${CMAKE_CURRENT_BINARY_DIR}/voices.json" COPYONLY)
file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/voices.json.new")
if(TALVOX_STAND_IN_VOICES)
  set(_talvox_any_stand_in true)
else()
  set(_talvox_any_stand_in false)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/built_in_voices.h.in "${CMAKE_CURRENT_BINARY_DIR}/generated/built_in_voices.h"
               @ONLY)
