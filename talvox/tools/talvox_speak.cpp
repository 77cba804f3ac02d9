// Speaks a text into a WAV file with one of the built-in voices, through the library's exports.
//   talvox_speak [--voice 1001|1002|1007] [--speaker N] OUT.wav TEXT...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "talvox.h"

namespace {

struct Voice {
  int model;
  int lexicon;
  int config;
  float lengthScale;  // the configuration's "inference" default
};

constexpr Voice kVoices[] = {{1001, 1003, 1004, 1.0F}, {1002, 1006, 1005, 1.4F}, {1007, 1003, 1008, 1.0F}};

int usage() {
  std::fprintf(stderr, "usage: talvox_speak [--voice 1001|1002|1007] [--speaker N] OUT.wav TEXT...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const Voice* voice = &kVoices[0];
  int speaker = 0;
  int i = 1;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    const int value = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--voice") == 0) {
      voice = nullptr;
      for (const Voice& v : kVoices) {
        if (v.model == value) voice = &v;
      }
      if (voice == nullptr) return usage();
    } else if (std::strcmp(argv[i], "--speaker") == 0) {
      speaker = value;
    } else {
      return usage();
    }
  }
  if (argc - i < 2) return usage();
  const char* out = argv[i++];
  std::string text;
  for (; i < argc; ++i) text += (text.empty() ? "" : " ") + std::string(argv[i]);

  if (Talvox_InitPhonemizerFromResource(voice->lexicon, voice->config) != TALVOX_OK) return 1;
  const uint64_t handle = Talvox_LoadEmbeddedModel(voice->model, 22050);
  if (handle == 0) {
    std::fprintf(stderr, "talvox_speak: voice model %d did not load\n", voice->model);
    return 1;
  }
  const int32_t code =
      Talvox_TextToFile(handle, text.c_str(), speaker, 0.333F, voice->lengthScale, 0.333F, out);
  Talvox_Shutdown();
  if (code != TALVOX_OK) {
    std::fprintf(stderr, "talvox_speak: synthesis failed with code %d\n", code);
    return 1;
  }
  std::printf("talvox_speak: wrote %s (voice %d, speaker %d)\n", out, voice->model, speaker);
  return 0;
}
