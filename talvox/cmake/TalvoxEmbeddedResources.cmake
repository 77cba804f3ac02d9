# What the speech library carries inside, for every lexicon and voice of the table: the lexicons and
# configurations in talvox_core, the voice models in talvox_voices.
foreach(lexicon IN LISTS TALVOX_LEXICONS)
  talvox_embed_resource(talvox_core ${lexicon} ${talvox_lexicon_dir}/lexicon_${lexicon}.bin)
endforeach()
foreach(model IN LISTS TALVOX_VOICES)
  set(config ${TALVOX_VOICE_CONFIG_ID_${model}})
  talvox_embed_resource(talvox_core ${config} "${TALVOX_CONFIG_FILE_${config}}")
endforeach()

# The voice models are hundreds of megabytes: they go into the shared library and the few programs
# that use the built-in voices, never into every test that links talvox_core (those load the stand-in
# graphs from files). They have a lookup of their own, findVoiceModelResource. They are built in the
# runtime's own format (TalvoxOrtModels.cmake), which the library hands over to be used in place.
include(${CMAKE_CURRENT_LIST_DIR}/TalvoxOrtModels.cmake)
add_library(talvox_voices STATIC)
set_property(TARGET talvox_voices PROPERTY TALVOX_RESOURCE_LOOKUP findVoiceModelResource)
target_link_libraries(talvox_voices PRIVATE talvox_core)
foreach(model IN LISTS TALVOX_VOICES)
  talvox_embed_resource(talvox_voices ${model} "${TALVOX_ORT_FILE_${model}}")
endforeach()
target_link_libraries(Talvox PRIVATE talvox_voices)
add_dependencies(talvox_voices talvox_ort_models)
