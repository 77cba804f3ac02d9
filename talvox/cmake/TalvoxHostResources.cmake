# The Windows build embeds the lexicons and voice models the Linux build generated (its generators
# are Linux programs), so both libraries carry the same bytes. CORVANE_HOST_BUILD_DIR is that build
# folder; the Windows build asks it to bring them up to date before anything is embedded.
set(talvox_host_dir ${CORVANE_HOST_BUILD_DIR}/talvox)
if(NOT EXISTS ${CORVANE_HOST_BUILD_DIR}/CMakeCache.txt)
  message(FATAL_ERROR "Talvox: the Windows build takes its lexicons and voice models from the Linux build "
                      "folder ${CORVANE_HOST_BUILD_DIR}: configure it first (cmake --preset dev)")
endif()

set(talvox_lexicon_dir ${talvox_host_dir}/lexicons)
# A voice the Linux build took from a file is taken from the same file here.
load_cache(${CORVANE_HOST_BUILD_DIR} READ_WITH_PREFIX talvox_host_
           TALVOX_VOICE_MODEL_1001 TALVOX_VOICE_MODEL_1002 TALVOX_VOICE_MODEL_1007)
set(talvox_host_outputs ${talvox_lexicon_dir}/lexicon_1003.bin ${talvox_lexicon_dir}/lexicon_1006.bin)
foreach(model 1001 1002 1007)
  if(talvox_host_TALVOX_VOICE_MODEL_${model})
    set(TALVOX_HOST_VOICE_FILE_${model} ${talvox_host_TALVOX_VOICE_MODEL_${model}})
  else()
    set(TALVOX_HOST_VOICE_FILE_${model} ${talvox_host_dir}/voices/voice_${model}.onnx)
    list(APPEND talvox_host_outputs ${TALVOX_HOST_VOICE_FILE_${model}})
  endif()
endforeach()

# Runs every time; the Linux build does nothing when its outputs are current.
add_custom_target(talvox_host_resources
  COMMAND ${CMAKE_COMMAND} --build ${CORVANE_HOST_BUILD_DIR} --target talvox_phoneme_check talvox_voice_models
          talvox_parity_dump
  BYPRODUCTS ${talvox_host_outputs}
  COMMENT "Lexicons and voice models of the Linux build (${CORVANE_HOST_BUILD_DIR})"
  VERBATIM)
add_dependencies(talvox_core talvox_host_resources)
