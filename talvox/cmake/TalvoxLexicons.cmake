# The built-in lexicons of the voice table, generated from Debian's word lists with eSpeak NG's
# library (Linux builds; the Windows build takes the Linux build's, cmake/TalvoxHostResources.cmake),
# and the check that every symbol they can produce has an id in the configurations they go with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
add_executable(talvox_make_lexicon tools/make_lexicon.cpp)
target_link_libraries(talvox_make_lexicon PRIVATE PkgConfig::ESPEAK_NG CLI11::CLI11 corvane_warnings)
target_include_directories(talvox_make_lexicon PRIVATE src)

set(talvox_supplement ${CMAKE_CURRENT_SOURCE_DIR}/resources/aviation_words.txt)
set(talvox_lexicon_dir ${CMAKE_CURRENT_BINARY_DIR}/lexicons)
file(MAKE_DIRECTORY ${talvox_lexicon_dir})

# Per lexicon: the project's own configurations of its voices (resources/voice_config_<id>.json, the
# stand-ins' too), which name the eSpeak NG voice it is made with; the trained voices' say only "en".
# A lexicon is the same whichever voices the build carries.
foreach(lexicon IN LISTS TALVOX_LEXICONS)
  set(_talvox_stand_in_configs_${lexicon} "")
endforeach()
set(_talvox_built_in_configs "")
foreach(model IN LISTS TALVOX_VOICES)
  set(config ${TALVOX_VOICE_CONFIG_ID_${model}})
  set(lexicon ${TALVOX_VOICE_LEXICON_${model}})
  list(APPEND _talvox_stand_in_configs_${lexicon} ${CMAKE_CURRENT_SOURCE_DIR}/resources/voice_config_${config}.json)
  if(NOT model IN_LIST TALVOX_STAND_IN_VOICES)
    list(APPEND _talvox_built_in_configs "${TALVOX_CONFIG_FILE_${config}}")
  endif()
endforeach()

foreach(lexicon IN LISTS TALVOX_LEXICONS)
  find_file(TALVOX_WORDS_${lexicon} ${TALVOX_LEXICON_WORDS_${lexicon}} PATHS /usr/share/dict NO_DEFAULT_PATH REQUIRED
            DOC "The word list of lexicon ${lexicon}")
  set(TALVOX_LEXICON_WORDS_${lexicon} "${TALVOX_WORDS_${lexicon}}")
  set(configs ${_talvox_stand_in_configs_${lexicon}})
  if(NOT configs)
    message(FATAL_ERROR "Talvox lexicon ${lexicon}: no voice of talvox/voices/voices.lock uses it")
  endif()
  # Every configuration of the lexicon must name the same eSpeak NG voice.
  set(voice "")
  foreach(c IN LISTS configs)
    file(READ "${c}" text)
    string(JSON this ERROR_VARIABLE missing GET "${text}" espeak voice)
    if(missing)
      message(FATAL_ERROR "Talvox lexicon ${lexicon}: ${c} has no \"espeak\".\"voice\"")
    elseif(voice AND NOT this STREQUAL voice)
      message(FATAL_ERROR "Talvox lexicon ${lexicon}: its configurations name the eSpeak NG voices ${voice} and "
                          "${this} (${configs})")
    endif()
    set(voice "${this}")
  endforeach()
  set(words "${TALVOX_WORDS_${lexicon}}")
  set(output ${talvox_lexicon_dir}/lexicon_${lexicon}.bin)
  # A cached generation step (see the tool).
  add_custom_command(
    OUTPUT ${output}
    COMMAND talvox_make_lexicon --voice ${voice} --words ${words} --supplement ${talvox_supplement} --output ${output}
    DEPENDS talvox_make_lexicon ${words} ${talvox_supplement} ${configs}
    COMMENT "Lexicon lexicon_${lexicon}.bin (eSpeak NG voice ${voice})"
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
