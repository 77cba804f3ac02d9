# What scripts/release needs to know of this build that only the build knows: which voice model
# files the speech library carries, one a line in release/voices.txt: "<id> stand-in|voice <path>".
# scripts/release/notices tells a trained voice of talvox/voices/voices.lock by its checksum; an id
# whose file cannot be told is written as "unknown", which stops it.
get_directory_property(stand_ins DIRECTORY ${PROJECT_SOURCE_DIR}/talvox DEFINITION TALVOX_STAND_IN_VOICES)
set(voices "")
foreach(model 1001 1002 1007)
  get_directory_property(file DIRECTORY ${PROJECT_SOURCE_DIR}/talvox DEFINITION TALVOX_VOICE_FILE_${model})
  if(NOT file)
    string(APPEND voices "${model} unknown -\n")
  elseif(model IN_LIST stand_ins)
    string(APPEND voices "${model} stand-in ${file}\n")
  else()
    string(APPEND voices "${model} voice ${file}\n")
  endif()
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/release/voices.txt CONTENT "${voices}" @ONLY)
