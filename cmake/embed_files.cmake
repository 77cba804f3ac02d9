# cmake -DOUTPUT=<file.cpp> -DSOURCE_DIR=<folder> -DFILES=<name,name,...> -DHEADER=<include> -DNAMESPACE=<ns>
#       -DFUNCTION=<name> -P embed_files.cmake
# Writes a C++ source that holds each file of SOURCE_DIR as a raw string literal, listed by FUNCTION as
# a span of {name, body}, so a program carries the files in itself.
string(REPLACE "," ";" files "${FILES}")
set(delimiter "embedded_file")
set(entries "")
set(literals "")
set(index 0)
foreach(name IN LISTS files)
  file(READ "${SOURCE_DIR}/${name}" body)
  string(FIND "${body}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${name} holds the raw string delimiter ${delimiter}")
  endif()
  string(APPEND literals "constexpr std::string_view k${index} = R\"${delimiter}(${body})${delimiter}\";\n")
  string(APPEND entries "    Asset{\"${name}\", k${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(text "// Generated at build time from ${SOURCE_DIR}; edit the files there.\n")
string(APPEND text "#include \"${HEADER}\"\n\n#include <array>\n\nnamespace ${NAMESPACE} {\nnamespace {\n\n")
string(APPEND text "${literals}\nconstexpr std::array<Asset, ${index}> kAssets{\n${entries}};\n\n}  // namespace\n\n")
string(APPEND text "std::span<const Asset> ${FUNCTION}() {\n  return kAssets;\n}\n\n}  // namespace ${NAMESPACE}\n")
# Rewritten only when it changes, so an unchanged page rebuilds nothing.
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
