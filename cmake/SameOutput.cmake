# Runs a program of the Linux build and its Windows build (under EMULATOR) with the same arguments
# and fails unless both succeed and print the same, non-empty standard output.
# cmake -DLINUX_PROGRAM=... -DWINDOWS_PROGRAM=... -DEMULATOR=... [-DARGS=a|b|c] -P SameOutput.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${LINUX_PROGRAM} ${args} OUTPUT_VARIABLE linux_out RESULT_VARIABLE linux_rc)
execute_process(COMMAND ${EMULATOR} ${WINDOWS_PROGRAM} ${args} OUTPUT_VARIABLE windows_out
                RESULT_VARIABLE windows_rc)
# The Windows C runtime ends text lines with CR LF.
string(REPLACE "\r\n" "\n" windows_out "${windows_out}")
if(NOT linux_rc EQUAL 0 OR NOT windows_rc EQUAL 0)
  message(FATAL_ERROR "exit codes: Linux ${linux_rc}, Windows ${windows_rc}")
endif()
if(linux_out STREQUAL "")
  message(FATAL_ERROR "${LINUX_PROGRAM} printed nothing")
endif()
if(NOT linux_out STREQUAL windows_out)
  message(FATAL_ERROR "outputs differ\n--- Linux\n${linux_out}--- Windows\n${windows_out}")
endif()
message(STATUS "same output:\n${linux_out}")
