// What a library of this process writes to its diagnostic channel, as a caller would see it: standard
// error on Linux; on Windows the debugger output, received the way a debugger receives it (the
// service raises an exception for it, which a vectored handler takes in place of a debugger).
#ifndef TALVOX_TESTS_DEBUG_OUTPUT_CAPTURE_H
#define TALVOX_TESTS_DEBUG_OUTPUT_CAPTURE_H

#include <gtest/gtest.h>

#include <string>

#if defined(_WIN32)
#include <windows.h>

#include <mutex>

#include "windows_text.h"
#endif

namespace talvox::testing {

#if defined(_WIN32)
class DebugOutputCapture {
 public:
  DebugOutputCapture() { handler_ = ::AddVectoredExceptionHandler(1, &DebugOutputCapture::receive); }
  ~DebugOutputCapture() { stop(); }
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  // Everything received so far, joined; receiving ends.
  std::string finish() {
    stop();
    std::lock_guard lock(mutex());
    std::string out;
    out.swap(received());
    return out;
  }

 private:
  static constexpr DWORD kWideDebugString = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

  static LONG CALLBACK receive(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    std::string text;
    if (record.ExceptionCode == DBG_PRINTEXCEPTION_C) {
      text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    } else if (record.ExceptionCode == kWideDebugString) {
      const auto* wide = reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]);
      text = talvox::narrow(wide);
    } else {
      return EXCEPTION_CONTINUE_SEARCH;
    }
    std::lock_guard lock(mutex());
    received() += text;
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::string& received() {
    static std::string r;
    return r;
  }
  void stop() {
    if (handler_ != nullptr) ::RemoveVectoredExceptionHandler(handler_);
    handler_ = nullptr;
  }

  PVOID handler_ = nullptr;
};
#else
class DebugOutputCapture {
 public:
  DebugOutputCapture() { ::testing::internal::CaptureStderr(); }
  ~DebugOutputCapture() { finish(); }
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  std::string finish() {
    if (done_) return {};
    done_ = true;
    return ::testing::internal::GetCapturedStderr();
  }

 private:
  bool done_ = false;
};
#endif

}  // namespace talvox::testing

#endif  // TALVOX_TESTS_DEBUG_OUTPUT_CAPTURE_H
