// Speaks a text into a WAV file with one of the built-in voices, through the library's exports.
//   talvox_speak [--voice 1001|1002|1007] [--speaker N] [--noise-scale X] [--length-scale X]
//                [--noise-w X] OUT.wav TEXT...
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "built_in_voices.h"
#include "talvox.h"

namespace {

struct Voice {
  int model;
  int lexicon;
  int config;
};

constexpr Voice kVoices[] = {{1001, 1003, 1004}, {1002, 1006, 1005}, {1007, 1003, 1008}};

const BuiltInVoiceName& nameOf(int model) {
  for (const BuiltInVoiceName& n : kBuiltInVoiceNames) {
    if (n.model == model) return n;
  }
  return kBuiltInVoiceNames[0];
}

std::string voicesText() {
  std::string text = "Voices built into this library:\n";
  for (const Voice& v : kVoices) {
    const BuiltInVoiceName& n = nameOf(v.model);
    text += "  " + std::to_string(v.model) + " (lexicon " + std::to_string(v.lexicon) + ", configuration " +
            std::to_string(v.config) + "): " + n.name + "\n";
  }
  if (kAnyStandInVoice) {
    text +=
        "WARNING: this build carries STAND-IN voices that make tones, not speech: the trained voices\n"
        "could not be fetched when it was set up (run scripts/bootstrap, then configure again).\n";
  }
  return text;
}

int speak(int argc, char** argv) {
  int model = kVoices[0].model;
  int speaker = 0;
  std::optional<float> noiseScale;
  std::optional<float> lengthScale;
  std::optional<float> noiseW;
  std::string out;
  std::vector<std::string> words;
  CLI::App app{
      "Speaks a text into a WAV file with one of the built-in voices, through the library's exports.",
      "talvox_speak"};
  app.footer(voicesText());
  app.add_option("--voice", model, "The built-in voice model")
      ->capture_default_str()
      ->check(CLI::IsMember({kVoices[0].model, kVoices[1].model, kVoices[2].model}));
  app.add_option("--speaker", speaker, "The speaker id (ignored by single-speaker voices)")
      ->capture_default_str();
  app.add_option("--noise-scale", noiseScale, "Default: the voice configuration's");
  app.add_option("--length-scale", lengthScale, "Default: the voice configuration's");
  app.add_option("--noise-w", noiseW, "Default: the voice configuration's");
  app.add_option("out", out, "The WAV file to write")->required();
  app.add_option("text", words, "The text to speak")->required();
  CLI11_PARSE(app, argc, argv);
  const Voice* voice = nullptr;
  for (const Voice& v : kVoices) {
    if (v.model == model) voice = &v;
  }
  const BuiltInVoiceName& name = nameOf(voice->model);
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : " ") + word;

  if (Talvox_InitPhonemizerFromResource(voice->lexicon, voice->config) != TALVOX_OK) return 1;
  const uint64_t handle = Talvox_LoadEmbeddedModel(voice->model, 22050);
  if (handle == 0) {
    std::fprintf(stderr, "talvox_speak: voice model %d did not load\n", voice->model);
    return 1;
  }
  const int32_t code =
      Talvox_TextToFile(handle, text.c_str(), speaker, noiseScale.value_or(name.noiseScale),
                        lengthScale.value_or(name.lengthScale), noiseW.value_or(name.noiseW), out.c_str());
  Talvox_Shutdown();
  if (code != TALVOX_OK) {
    std::fprintf(stderr, "talvox_speak: synthesis failed with code %d\n", code);
    return 1;
  }
  std::printf("talvox_speak: wrote %s (voice %d: %s, speaker %d)\n", out.c_str(), voice->model, name.name,
              speaker);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return speak(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talvox_speak: %s\n", e.what());
    return 1;
  }
}
