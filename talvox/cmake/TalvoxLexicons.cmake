# The built-in lexicons of the voice table, generated from Debian's word lists with eSpeak NG's
# library (Linux builds; the Windows build takes the Linux build's, cmake/TalvoxHostResources.cmake),
# and the check that every symbol they can produce has an id in the configurations they go with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
find_package(nlohmann_json REQUIRED)
add_executable(talvox_make_lexicon tools/make_lexicon.cpp)
target_link_libraries(talvox_make_lexicon PRIVATE PkgConfig::ESPEAK_NG CLI11::CLI11 nlohmann_json::nlohmann_json
                                                  corvane_warnings)
target_include_directories(talvox_make_lexicon PRIVATE src)

set(talvox_supplement ${CMAKE_CURRENT_SOURCE_DIR}/resources/aviation_words.txt)
set(talvox_lexicon_dir ${CMAKE_CURRENT_BINARY_DIR}/lexicons)
file(MAKE_DIRECTORY ${talvox_lexicon_dir})

# Per lexicon: the configurations the build chose for its voices, whose eSpeak NG voice it is made
# in (the tool takes it from them, and refuses configurations that disagree), and the stand-in
# configurations of the same voices.
foreach(lexicon IN LISTS TALVOX_LEXICONS)
  set(_talvox_configs_${lexicon} "")
  set(_talvox_stand_in_configs_${lexicon} "")
endforeach()
set(_talvox_built_in_configs "")
foreach(model IN LISTS TALVOX_VOICES)
  set(config ${TALVOX_VOICE_CONFIG_ID_${model}})
  set(lexicon ${TALVOX_VOICE_LEXICON_${model}})
  list(APPEND _talvox_configs_${lexicon} "${TALVOX_CONFIG_FILE_${config}}")
  list(APPEND _talvox_stand_in_configs_${lexicon} ${CMAKE_CURRENT_SOURCE_DIR}/resources/voice_config_${config}.json)
  if(NOT model IN_LIST TALVOX_STAND_IN_VOICES)
    list(APPEND _talvox_built_in_configs "${TALVOX_CONFIG_FILE_${config}}")
  endif()
endforeach()

foreach(lexicon IN LISTS TALVOX_LEXICONS)
  find_file(TALVOX_WORDS_${lexicon} ${TALVOX_LEXICON_WORDS_${lexicon}} PATHS /usr/share/dict NO_DEFAULT_PATH REQUIRED
            DOC "The word list of lexicon ${lexicon}")
  set(TALVOX_LEXICON_WORDS_${lexicon} "${TALVOX_WORDS_${lexicon}}")
  set(configs ${_talvox_configs_${lexicon}})
  if(NOT configs)
    message(FATAL_ERROR "Talvox lexicon ${lexicon}: no voice of talvox/voices/voices.lock uses it")
  endif()
  set(args "")
  foreach(c IN LISTS configs)
    list(APPEND args --config "${c}")
  endforeach()
  set(words "${TALVOX_WORDS_${lexicon}}")
  set(output ${talvox_lexicon_dir}/lexicon_${lexicon}.bin)
  # A cached generation step (see the tool).
  add_custom_command(
    OUTPUT ${output}
    COMMAND talvox_make_lexicon ${args} --words ${words} --supplement ${talvox_supplement} --output ${output}
    DEPENDS talvox_make_lexicon ${words} ${talvox_supplement} ${configs}
    COMMENT "Lexicon lexicon_${lexicon}.bin (the eSpeak NG voice of its voices' configurations)"
    VERBATIM)
endforeach()

# Every symbol a lexicon and the letter rules can produce must have an id in the map of every
# trained voice's configuration (a caller may pair any of them), and in the stand-in
# configurations of its own voices.
add_executable(talvox_check_phonemes tools/check_phonemes.cpp $<TARGET_OBJECTS:talvox_logic>)
target_include_directories(talvox_check_phonemes PRIVATE src)
target_link_libraries(talvox_check_phonemes PRIVATE CLI11::CLI11 corvane_warnings)
set(_talvox_checked "")
foreach(lexicon IN LISTS TALVOX_LEXICONS)
  set(configs ${_talvox_built_in_configs} ${_talvox_stand_in_configs_${lexicon}})
  list(REMOVE_DUPLICATES configs)
  set(args "")
  foreach(c IN LISTS configs)
    list(APPEND args --config "${c}")
  endforeach()
  add_custom_command(
    OUTPUT ${talvox_lexicon_dir}/phonemes_${lexicon}.checked
    COMMAND talvox_check_phonemes --lexicon ${talvox_lexicon_dir}/lexicon_${lexicon}.bin ${args}
            --stamp ${talvox_lexicon_dir}/phonemes_${lexicon}.checked
    DEPENDS talvox_check_phonemes ${talvox_lexicon_dir}/lexicon_${lexicon}.bin ${configs}
    COMMENT "Checking phoneme ids for lexicon ${lexicon}"
    VERBATIM)
  list(APPEND _talvox_checked ${talvox_lexicon_dir}/phonemes_${lexicon}.checked)
endforeach()
add_custom_target(talvox_phoneme_check DEPENDS ${_talvox_checked})
add_dependencies(talvox_core talvox_phoneme_check)
