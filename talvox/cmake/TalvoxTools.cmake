# A command-line speaker for demonstrations: text in, WAV file out, through the exports only.
add_executable(talvox_speak tools/talvox_speak.cpp)
target_link_libraries(talvox_speak PRIVATE Talvox talvox_sanitizer_hooks talvox_built_in_voice_list CLI11::CLI11
                                           corvane_warnings)
