# The built-in lexicons, generated from Debian's word lists with eSpeak NG's library (Linux builds;
# the Windows build takes the Linux build's, cmake/TalvoxHostResources.cmake), and the check that
# every symbol they can produce has an id in the configurations they go with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
find_package(nlohmann_json REQUIRED)
add_executable(talvox_make_lexicon tools/make_lexicon.cpp)
target_link_libraries(talvox_make_lexicon PRIVATE PkgConfig::ESPEAK_NG CLI11::CLI11 nlohmann_json::nlohmann_json
                                                  corvane_warnings)
target_include_directories(talvox_make_lexicon PRIVATE src)

find_file(TALVOX_AMERICAN_WORDS american-english-insane PATHS /usr/share/dict NO_DEFAULT_PATH REQUIRED)
find_file(TALVOX_BRITISH_WORDS british-english-insane PATHS /usr/share/dict NO_DEFAULT_PATH REQUIRED)
set(talvox_supplement ${CMAKE_CURRENT_SOURCE_DIR}/resources/aviation_words.txt)
set(talvox_lexicon_dir ${CMAKE_CURRENT_BINARY_DIR}/lexicons)
file(MAKE_DIRECTORY ${talvox_lexicon_dir})

# talvox_lexicon(<file name> <word list> <configuration>...): a cached generation step (see the
# tool) in the eSpeak NG voice that the configurations of the voices it goes with name.
function(talvox_lexicon name words)
  set(configs "")
  foreach(config IN LISTS ARGN)
    list(APPEND configs --config ${config})
  endforeach()
  add_custom_command(
    OUTPUT ${talvox_lexicon_dir}/${name}
    COMMAND talvox_make_lexicon ${configs} --words ${words} --supplement ${talvox_supplement}
            --output ${talvox_lexicon_dir}/${name}
    DEPENDS talvox_make_lexicon ${words} ${talvox_supplement} ${ARGN}
    COMMENT "Lexicon ${name} (the eSpeak NG voice of its voices' configurations)"
    VERBATIM)
endfunction()
talvox_lexicon(lexicon_1003.bin ${TALVOX_AMERICAN_WORDS} "${TALVOX_CONFIG_FILE_1004}" "${TALVOX_CONFIG_FILE_1008}")
talvox_lexicon(lexicon_1006.bin ${TALVOX_BRITISH_WORDS} "${TALVOX_CONFIG_FILE_1005}")

# Every symbol a lexicon and the letter rules can produce must have an id in the map of every
# trained voice's configuration (a caller may pair any of them), and in the stand-in
# configurations of its own voices.
add_executable(talvox_check_phonemes tools/check_phonemes.cpp $<TARGET_OBJECTS:talvox_logic>)
target_include_directories(talvox_check_phonemes PRIVATE src)
target_link_libraries(talvox_check_phonemes PRIVATE CLI11::CLI11 corvane_warnings)
set(_talvox_built_in_configs "")
foreach(model 1001 1002 1007)
  if(NOT model IN_LIST TALVOX_STAND_IN_VOICES)
    list(APPEND _talvox_built_in_configs "${TALVOX_CONFIG_FILE_${TALVOX_VOICE_CONFIG_ID_${model}}}")
  endif()
endforeach()
set(_talvox_stand_in_configs_1003 ${CMAKE_CURRENT_SOURCE_DIR}/resources/voice_config_1004.json
                                  ${CMAKE_CURRENT_SOURCE_DIR}/resources/voice_config_1008.json)
set(_talvox_stand_in_configs_1006 ${CMAKE_CURRENT_SOURCE_DIR}/resources/voice_config_1005.json)
set(_talvox_checked "")
foreach(lexicon 1003 1006)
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
