# The Windows build embeds the lexicons, voice configurations and voice models the Linux build chose
# and generated (its generators are Linux programs), so both libraries carry the same bytes.
# CORVANE_HOST_BUILD_DIR is that build folder; its manifest talvox/voices.json says what it chose, and
# the Windows build asks it to bring the files up to date before anything is embedded.
set(talvox_host_dir ${CORVANE_HOST_BUILD_DIR}/talvox)
set(_talvox_host_manifest ${talvox_host_dir}/voices.json)
if(NOT EXISTS ${CORVANE_HOST_BUILD_DIR}/CMakeCache.txt OR NOT EXISTS ${_talvox_host_manifest})
  message(FATAL_ERROR "Talvox: the Windows build takes its lexicons and voices from the Linux build "
                      "folder ${CORVANE_HOST_BUILD_DIR}: configure it first (cmake --preset dev)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_talvox_host_manifest})
set(talvox_lexicon_dir ${talvox_host_dir}/lexicons)
set(TALVOX_STAND_IN_VOICE_DIR ${talvox_host_dir}/voices)

# The same variables cmake/TalvoxVoices.cmake sets, from the manifest.
file(READ ${_talvox_host_manifest} _talvox_manifest_text)
set(TALVOX_VOICES "")
set(TALVOX_STAND_IN_VOICES "")
set(talvox_host_outputs "")
string(JSON _talvox_count LENGTH "${_talvox_manifest_text}" voices)
math(EXPR _talvox_last "${_talvox_count} - 1")
foreach(i RANGE ${_talvox_last})
  string(JSON voice GET "${_talvox_manifest_text}" voices ${i})
  string(JSON model GET "${voice}" model)
  string(JSON config GET "${voice}" config)
  list(APPEND TALVOX_VOICES ${model})
  set(TALVOX_VOICE_CONFIG_ID_${model} ${config})
  string(JSON TALVOX_VOICE_LEXICON_${model} GET "${voice}" lexicon)
  string(JSON TALVOX_VOICE_TABLE_NAME_${model} GET "${voice}" name)
  string(JSON TALVOX_VOICE_FILE_${model} GET "${voice}" model_file)
  string(JSON TALVOX_CONFIG_FILE_${config} GET "${voice}" config_file)
  string(JSON TALVOX_VOICE_SOURCE_${model} GET "${voice}" source)
  foreach(field repository revision path sha256 config_sha256)
    string(TOUPPER ${field} upper)
    string(JSON TALVOX_VOICE_${upper}_${model} GET "${voice}" hub ${field})
  endforeach()
  string(JSON stand_in GET "${voice}" stand_in)
  if(stand_in)
    list(APPEND TALVOX_STAND_IN_VOICES ${model})
  endif()
  list(APPEND talvox_host_outputs ${TALVOX_STAND_IN_VOICE_DIR}/voice_${model}.onnx)
endforeach()
set(TALVOX_LEXICONS "")
string(JSON _talvox_count LENGTH "${_talvox_manifest_text}" lexicons)
math(EXPR _talvox_last "${_talvox_count} - 1")
foreach(i RANGE ${_talvox_last})
  string(JSON id GET "${_talvox_manifest_text}" lexicons ${i} id)
  list(APPEND TALVOX_LEXICONS ${id})
  string(JSON TALVOX_LEXICON_WORDS_${id} GET "${_talvox_manifest_text}" lexicons ${i} words)
  list(APPEND talvox_host_outputs ${talvox_lexicon_dir}/lexicon_${id}.bin)
endforeach()

if(TALVOX_STAND_IN_VOICES)
  message(WARNING "Talvox.dll voices ${TALVOX_STAND_IN_VOICES} are STAND-INS (tones, not speech), as in "
                  "${CORVANE_HOST_BUILD_DIR}: run scripts/bootstrap where huggingface.co can be reached.")
else()
  message(STATUS "Talvox.dll voices: the Linux build's (${CORVANE_HOST_BUILD_DIR})")
endif()

# Runs every time; the Linux build does nothing when its outputs are current.
add_custom_target(talvox_host_resources
  COMMAND ${CMAKE_COMMAND} --build ${CORVANE_HOST_BUILD_DIR} --target talvox_phoneme_check talvox_voice_models
          talvox_parity_dump
  BYPRODUCTS ${talvox_host_outputs}
  COMMENT "Lexicons and voice models of the Linux build (${CORVANE_HOST_BUILD_DIR})"
  VERBATIM)
add_dependencies(talvox_core talvox_host_resources)
