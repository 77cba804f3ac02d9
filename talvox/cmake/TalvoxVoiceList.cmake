# The voices this build carries, each with its lexicon and configuration: what talvox_speak --help
# says, and the one list of the built-in pairs that the tools, benches and tests read
# (talvox_built_in_voice_list, generated/built_in_voices.h from built_in_voices.h.in).
set(_talvox_lexicon_1001 1003)
set(_talvox_lexicon_1002 1006)
set(_talvox_lexicon_1007 1003)
set(_talvox_voice_lines "")
foreach(model 1001 1002 1007)
  string(REPLACE "\\" "\\\\" name "${TALVOX_VOICE_NAME_${model}}")
  string(REPLACE "\"" "\\\"" name "${name}")
  # Its configuration's own inference defaults.
  file(READ "${TALVOX_CONFIG_FILE_${TALVOX_VOICE_CONFIG_ID_${model}}}" config_text)
  set(scales "")
  foreach(scale noise_scale length_scale noise_w)
    string(JSON value GET "${config_text}" inference ${scale})
    if(NOT value MATCHES "[.eE]")
      string(APPEND value ".0")
    endif()
    string(APPEND scales "${value}F, ")
  endforeach()
  string(APPEND _talvox_voice_lines
         "    {${model}, ${_talvox_lexicon_${model}}, ${TALVOX_VOICE_CONFIG_ID_${model}}, \"${name}\", ${scales}},\n")
endforeach()
if(TALVOX_STAND_IN_VOICES)
  set(_talvox_any_stand_in true)
else()
  set(_talvox_any_stand_in false)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/built_in_voices.h.in "${CMAKE_CURRENT_BINARY_DIR}/generated/built_in_voices.h"
               @ONLY)
add_library(talvox_built_in_voice_list INTERFACE)
target_include_directories(talvox_built_in_voice_list INTERFACE "${CMAKE_CURRENT_BINARY_DIR}/generated")
