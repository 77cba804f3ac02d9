// Speaks a text into a WAV file with one of the built-in voices, through the library's exports.
//   talvox_speak [--voice 1001|1002|1007] [--speaker N] OUT.wav TEXT...
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "talvox.h"

namespace {

// Joins the command-line words into one text and has the Talvox library synthesise it into a WAV
// file. The table ties each model to the lexicon, configuration and length scale it is used with,
// so picking a model picks the other three. The library calls depend on their order: phonemizer
// first, then the model, whose handle the synthesis needs, then shutdown. A library step that
// fails ends the program with status 1.
struct Voice {
  int model;
  int lexicon;
  int config;
  float lengthScale;  // the configuration's "inference" default
};

constexpr Voice kVoices[] = {{1001, 1003, 1004, 1.0F}, {1002, 1006, 1005, 1.4F}, {1007, 1003, 1008, 1.0F}};

}  // namespace

int main(int argc, char** argv) {
  int model = kVoices[0].model;
  int speaker = 0;
  std::string out;
  std::vector<std::string> words;
  CLI::App app{
      "Speaks a text into a WAV file with one of the built-in voices, through the library's exports.",
      "talvox_speak"};
  app.add_option("--voice", model, "The built-in voice model")
      ->capture_default_str()
      ->check(CLI::IsMember({kVoices[0].model, kVoices[1].model, kVoices[2].model}));
  app.add_option("--speaker", speaker, "The speaker id within the voice")->capture_default_str();
  app.add_option("out", out, "The WAV file to write")->required();
  app.add_option("text", words, "The text to speak")->required();
  CLI11_PARSE(app, argc, argv);
  const Voice* voice = nullptr;
  for (const Voice& v : kVoices) {
    // The membership check on --voice admits only models from this table, and the default is its
    // first row, so a row is found and the pointer is not null below.
    if (v.model == model) voice = &v;
  }
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : " ") + word;

  if (Talvox_InitPhonemizerFromResource(voice->lexicon, voice->config) != TALVOX_OK) return 1;
  const uint64_t handle = Talvox_LoadEmbeddedModel(voice->model, 22050);
  if (handle == 0) {
    std::fprintf(stderr, "talvox_speak: voice model %d did not load\n", voice->model);
    return 1;
  }
  const int32_t code =
      Talvox_TextToFile(handle, text.c_str(), speaker, 0.333F, voice->lengthScale, 0.333F, out.c_str());
  // Shuts down before the result is looked at, so success and failure share one path.
  Talvox_Shutdown();
  if (code != TALVOX_OK) {
    std::fprintf(stderr, "talvox_speak: synthesis failed with code %d\n", code);
    return 1;
  }
  std::printf("talvox_speak: wrote %s (voice %d, speaker %d)\n", out.c_str(), voice->model, speaker);
  return 0;
}
