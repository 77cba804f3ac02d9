// The shared library as a caller meets it: loaded by path, looked up by name, talking on standard
// error.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/lexicon_fixture.h"

namespace {

using InitFromResource = int32_t (*)(int32_t, int32_t);
using TextToIpa = int32_t (*)(const char*, char*, int32_t);
using SpeakableAtcText = int32_t (*)(const char*, int32_t, char*, int32_t);
using Shutdown = void (*)();

// Standard error goes into a file while this lives.
class StandardErrorCapture {
 public:
  explicit StandardErrorCapture(std::string path) : path_(std::move(path)) {
    // Text already buffered is written out first, so it reaches the old standard error and not the
    // file.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    // Opening with "w" empties a file left from before. After dup2, descriptor 2 refers to the
    // open file on its own, so closing the stream does not end the capture.
    std::FILE* file = std::fopen(path_.c_str(), "w");
    ::dup2(::fileno(file), STDERR_FILENO);
    std::fclose(file);
  }
  ~StandardErrorCapture() { restore(); }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Puts standard error back before reading, so nothing written from then on is captured.
  std::string finish() {
    restore();
    std::ifstream in(path_);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  void restore() {
    // A negative saved_ means there is nothing to put back. finish() leaves it at -1, so the
    // destructor does not restore and close a second time.
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

TEST(Library, LoadsByPathAndSpeaksThroughItsExports) {
  void* library = ::dlopen(TALVOX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  for (const char* name :
       {"Talvox_InitPhonemizerFromResource", "Talvox_InitPhonemizerFromFile", "Talvox_SetEspeakPath",
        "Talvox_IsEspeakMode", "Talvox_TextToIPA", "Talvox_LoadEmbeddedModel", "Talvox_LoadModelFromFile",
        "Talvox_TextToFile", "Talvox_SynthesizeToFile", "Talvox_UnloadModel", "Talvox_Shutdown",
        "Talvox_SpeakableAtcText", "Talvox_RadioDefaultParams", "Talvox_TextToRadioFile",
        "Talvox_TextToStream"}) {
    EXPECT_NE(::dlsym(library, name), nullptr) << name;
  }
  const auto init = reinterpret_cast<InitFromResource>(::dlsym(library, "Talvox_InitPhonemizerFromResource"));
  const auto toIpa = reinterpret_cast<TextToIpa>(::dlsym(library, "Talvox_TextToIPA"));
  const auto shutdown = reinterpret_cast<Shutdown>(::dlsym(library, "Talvox_Shutdown"));

  talvox::testing::TempDir dir;
  StandardErrorCapture capture(dir.path("stderr"));
  EXPECT_EQ(init(1003, 1004), 0);
  char buffer[64];
  // The result counts UTF-8 bytes without the closing null: 15 characters, seven of them two bytes
  // long, make 22.
  EXPECT_EQ(toIpa("Hello, world.", buffer, sizeof buffer), 22);
  EXPECT_STREQ(buffer, "həlˈəʊ, wˈɜːld.");
  EXPECT_EQ(init(1003, 9999), -2);
  // A failed initialization does not leave the earlier one in force, so conversion now fails.
  EXPECT_EQ(toIpa("Hello", buffer, sizeof buffer), -1);
  // ATC text needs no phonemizer.
  const auto speakable = reinterpret_cast<SpeakableAtcText>(::dlsym(library, "Talvox_SpeakableAtcText"));
  EXPECT_EQ(speakable("FL350", 1, buffer, sizeof buffer), 27);
  EXPECT_STREQ(buffer, "flight level tree fife zero");
  shutdown();
  // The comparison is exact, so the failed conversion, the ATC call and the shutdown must print
  // nothing.
  EXPECT_EQ(
      capture.finish(),
      "[Talvox] Phonemizer initialized from resources.\n[Talvox] Failed to load phoneme config resource.\n");
  EXPECT_EQ(::dlclose(library), 0);
}

}  // namespace
