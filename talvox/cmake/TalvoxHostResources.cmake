# The Windows build embeds the lexicons, voice configurations and voice models the Linux build chose
# and generated (its generators are Linux programs), so both libraries carry the same bytes.
# CORVANE_HOST_BUILD_DIR is that build folder; the Windows build asks it to bring them up to date
# before anything is embedded.
set(talvox_host_dir ${CORVANE_HOST_BUILD_DIR}/talvox)
if(NOT EXISTS ${CORVANE_HOST_BUILD_DIR}/CMakeCache.txt OR NOT EXISTS ${talvox_host_dir}/voices.cmake)
  message(FATAL_ERROR "Talvox: the Windows build takes its lexicons and voices from the Linux build "
                      "folder ${CORVANE_HOST_BUILD_DIR}: configure it first (cmake --preset dev)")
endif()

set(talvox_lexicon_dir ${talvox_host_dir}/lexicons)
# TALVOX_VOICE_FILE_<model>, TALVOX_CONFIG_FILE_<config>, TALVOX_VOICE_NAME_<model>, TALVOX_STAND_IN_VOICES.
include(${talvox_host_dir}/voices.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${talvox_host_dir}/voices.cmake)
set(TALVOX_STAND_IN_VOICE_DIR ${talvox_host_dir}/voices)
if(TALVOX_STAND_IN_VOICES)
  message(WARNING "Talvox.dll voices ${TALVOX_STAND_IN_VOICES} are STAND-INS (tones, not speech), as in "
                  "${CORVANE_HOST_BUILD_DIR}: run scripts/bootstrap where huggingface.co can be reached.")
else()
  message(STATUS "Talvox.dll voices: the Linux build's (${CORVANE_HOST_BUILD_DIR})")
endif()
set(talvox_host_outputs ${talvox_lexicon_dir}/lexicon_1003.bin ${talvox_lexicon_dir}/lexicon_1006.bin
                        ${TALVOX_STAND_IN_VOICE_DIR}/voice_1001.onnx ${TALVOX_STAND_IN_VOICE_DIR}/voice_1002.onnx
                        ${TALVOX_STAND_IN_VOICE_DIR}/voice_1007.onnx)

# Runs every time; the Linux build does nothing when its outputs are current.
add_custom_target(talvox_host_resources
  COMMAND ${CMAKE_COMMAND} --build ${CORVANE_HOST_BUILD_DIR} --target talvox_phoneme_check talvox_voice_models
          talvox_parity_dump
  BYPRODUCTS ${talvox_host_outputs}
  COMMENT "Lexicons and voice models of the Linux build (${CORVANE_HOST_BUILD_DIR})"
  VERBATIM)
add_dependencies(talvox_core talvox_host_resources)
