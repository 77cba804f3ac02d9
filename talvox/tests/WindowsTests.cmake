# Tests only the Windows build has: Talvox.dll loaded by a Windows program, and the Windows library
# against the Linux library of the same run (support/parity.h). The Linux side is the parity dump
# program of the Linux build folder, which cmake/TalvoxHostResources.cmake keeps built.
set(talvox_parity_dir ${CMAKE_CURRENT_BINARY_DIR}/parity)
add_test(NAME talvox_parity_linux_dump
         COMMAND ${CORVANE_HOST_BUILD_DIR}/bin/talvox_parity_dump ${talvox_parity_dir}/linux)
set_tests_properties(talvox_parity_linux_dump PROPERTIES FIXTURES_SETUP talvox_parity LABELS "unit;talvox")

add_executable(talvox_parity_test parity_test.cpp support/parity.cpp)
target_include_directories(talvox_parity_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(talvox_parity_test PRIVATE talvox_exports talvox_synthesis_exports talvox_core talvox_voices
                                                 talvox_built_in_voice_list
                                                 GTest::gtest GTest::gtest_main corvane_warnings)
add_test(NAME talvox_parity_test COMMAND talvox_parity_test)

# Loads Talvox.dll at run time and links nothing of it.
add_executable(talvox_library_test library_windows_test.cpp)
target_include_directories(talvox_library_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/talvox/src
                                                       ${PROJECT_SOURCE_DIR}/talvox/include)
target_link_libraries(talvox_library_test PRIVATE talvox_built_in_voice_list GTest::gtest GTest::gtest_main corvane_warnings)
add_dependencies(talvox_library_test Talvox)
add_test(NAME talvox_library_test COMMAND talvox_library_test)

set_tests_properties(talvox_parity_test talvox_library_test PROPERTIES
  FIXTURES_REQUIRED talvox_parity LABELS "unit;talvox"
  ENVIRONMENT "TALVOX_PARITY_LINUX_DIR=${talvox_parity_dir}/linux;TALVOX_PARITY_WINDOWS_DIR=${talvox_parity_dir}/windows")
