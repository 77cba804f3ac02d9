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
# graphs from files). They have a lookup of their own, findVoiceModelResource.
add_library(talvox_voices STATIC)
set_property(TARGET talvox_voices PROPERTY TALVOX_RESOURCE_LOOKUP findVoiceModelResource)
target_link_libraries(talvox_voices PRIVATE talvox_core)
foreach(model IN LISTS TALVOX_VOICES)
  talvox_embed_resource(talvox_voices ${model} "${TALVOX_VOICE_FILE_${model}}")
endforeach()
target_link_libraries(Talvox PRIVATE talvox_voices)
if(WIN32)
  add_dependencies(talvox_voices talvox_host_resources)
else()
  add_dependencies(talvox_voices talvox_voice_models)
endif()
