# The inference runtime as the imported target talvox_onnxruntime, copied where our libraries find it.
if(WIN32)
  # onnxruntime.dll (and DirectML.dll, for a DirectML provider module) beside Talvox.dll, from
  # scripts/bootstrap.d/40-onnxruntime-windows.sh; MinGW links the DLL itself, with the Linux step's
  # headers.
  set(TALVOX_ORT_DIR "${PROJECT_SOURCE_DIR}/third_party/onnxruntime" CACHE PATH "ONNX Runtime headers (include/)")
  set(TALVOX_ORT_WINDOWS_DIR "${PROJECT_SOURCE_DIR}/third_party/windows/onnxruntime/bin" CACHE PATH
      "onnxruntime.dll and DirectML.dll for Windows")
  if(NOT EXISTS "${TALVOX_ORT_DIR}/include/onnxruntime_c_api.h"
     OR NOT EXISTS "${TALVOX_ORT_WINDOWS_DIR}/onnxruntime.dll")
    message(FATAL_ERROR "ONNX Runtime for Windows not found in ${TALVOX_ORT_WINDOWS_DIR}: run scripts/bootstrap")
  endif()
  foreach(dll onnxruntime.dll DirectML.dll)
    if(EXISTS "${TALVOX_ORT_WINDOWS_DIR}/${dll}")
      configure_file("${TALVOX_ORT_WINDOWS_DIR}/${dll}" "${CMAKE_BINARY_DIR}/lib/${dll}" COPYONLY)
    endif()
  endforeach()
  add_library(talvox_onnxruntime SHARED IMPORTED GLOBAL)
  set_target_properties(talvox_onnxruntime PROPERTIES
    IMPORTED_LOCATION "${CMAKE_BINARY_DIR}/lib/onnxruntime.dll"
    IMPORTED_IMPLIB "${CMAKE_BINARY_DIR}/lib/onnxruntime.dll"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${TALVOX_ORT_DIR}/include"
    INTERFACE_INCLUDE_DIRECTORIES "${TALVOX_ORT_DIR}/include")
else()
  # The inference runtime, unpacked by scripts/bootstrap.d/20-onnxruntime.sh. The library is copied
  # beside our own shared libraries, where their $ORIGIN run path finds it.
  set(TALVOX_ORT_DIR "${PROJECT_SOURCE_DIR}/third_party/onnxruntime" CACHE PATH
      "ONNX Runtime headers (include/) and libonnxruntime.so.1 (lib/)")
  if(NOT EXISTS "${TALVOX_ORT_DIR}/include/onnxruntime_c_api.h"
     OR NOT EXISTS "${TALVOX_ORT_DIR}/lib/libonnxruntime.so.1")
    message(FATAL_ERROR "ONNX Runtime not found in ${TALVOX_ORT_DIR}: run scripts/bootstrap")
  endif()
  configure_file("${TALVOX_ORT_DIR}/lib/libonnxruntime.so.1"
                 "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/libonnxruntime.so.1" COPYONLY)
  add_library(talvox_onnxruntime SHARED IMPORTED GLOBAL)
  set_target_properties(talvox_onnxruntime PROPERTIES
    IMPORTED_LOCATION "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/libonnxruntime.so.1"
    IMPORTED_SONAME "libonnxruntime.so.1"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${TALVOX_ORT_DIR}/include"
    INTERFACE_INCLUDE_DIRECTORIES "${TALVOX_ORT_DIR}/include")
endif()
