// Speaks a text into a WAV file with one of the built-in voices, through the library's exports.
//   talvox_speak [--voice MODEL] [--speaker N] [--noise-scale X] [--length-scale X]
//                [--noise-w X] [--radio] [--radio-seed N] OUT.wav TEXT...
// --help lists the models this build carries.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "built_in_voices.h"
#include "talvox.h"

namespace {

// Builds the help footer from the compiled-in voice table, so the model numbers it lists are the
// same ones --voice accepts.
std::string voicesText() {
  std::string text = "Voices built into this library:\n";
  for (const BuiltInVoice& v : kBuiltInVoices) {
    text += "  " + std::to_string(v.model) + " (lexicon " + std::to_string(v.lexicon) + ", configuration " +
            std::to_string(v.config) + "): " + v.name + "\n";
  }
  if (kAnyStandInVoice) {
    text +=
        "WARNING: this build carries STAND-IN voices that make tones, not speech: the trained voices\n"
        "could not be fetched when it was set up (run scripts/bootstrap, then configure again).\n";
  }
  return text;
}

int speak(int argc, char** argv) {
  // The first table entry is the default voice, so the table must hold at least one. The value has
  // to be set before the option is declared, because capture_default_str copies it into the help
  // text at that point.
  int model = kBuiltInVoices[0].model;
  int speaker = 0;
  // Left empty unless given on the command line, which keeps an explicit 0 apart from "not given":
  // --noise-scale 0 stays 0 and does not fall back to the voice's own value.
  std::optional<float> noiseScale;
  std::optional<float> lengthScale;
  std::optional<float> noiseW;
  bool radio = false;
  std::optional<uint32_t> radioSeed;
  std::string out;
  std::vector<std::string> words;
  CLI::App app{
      "Speaks a text into a WAV file with one of the built-in voices, through the library's exports.",
      "talvox_speak"};
  app.footer(voicesText());
  std::vector<int> models;
  for (const BuiltInVoice& v : kBuiltInVoices) models.push_back(v.model);
  app.add_option("--voice", model, "The built-in voice model")
      ->capture_default_str()
      ->check(CLI::IsMember(models));
  app.add_option("--speaker", speaker, "The speaker id (ignored by single-speaker voices)")
      ->capture_default_str();
  app.add_option("--noise-scale", noiseScale, "Default: the voice configuration's");
  app.add_option("--length-scale", lengthScale, "Default: the voice configuration's");
  app.add_option("--noise-w", noiseW, "Default: the voice configuration's");
  app.add_flag("--radio", radio, "Sound like VHF airband radio (the library's default radio parameters)");
  app.add_option("--radio-seed", radioSeed, "The radio's noise seed (implies --radio)");
  app.add_option("out", out, "The WAV file to write")->required();
  app.add_option("text", words, "The text to speak")->required();
  // On --help or a parse error this macro returns from speak() with CLI11's exit code, so nothing
  // below runs and no file is written.
  CLI11_PARSE(app, argc, argv);
  const BuiltInVoice* voice = nullptr;
  for (const BuiltInVoice& v : kBuiltInVoices) {
    // The IsMember check above lets through only models from this same table, so voice is not null
    // after the loop. If two entries shared a model number, the later one would win.
    if (v.model == model) voice = &v;
  }
  std::string text;
  // Joins the words with single spaces, so the arguments hello there become "hello there" whether
  // or not the shell quoted them.
  for (const auto& word : words) text += (text.empty() ? "" : " ") + word;

  // The phonemizer gets the lexicon and configuration of the same table entry whose model is
  // loaded next; keep the two calls on one entry.
  if (Talvox_InitPhonemizerFromResource(voice->lexicon, voice->config) != TALVOX_OK) return 1;
  const uint64_t handle = Talvox_LoadEmbeddedModel(voice->model, voice->sampleRate);
  if (handle == 0) {
    std::fprintf(stderr, "talvox_speak: voice model %d did not load\n", voice->model);
    return 1;
  }
  const float ns = noiseScale.value_or(voice->noiseScale);
  const float ls = lengthScale.value_or(voice->lengthScale);
  const float nw = noiseW.value_or(voice->noiseW);
  TalvoxRadioParams params = Talvox_RadioDefaultParams();
  // Only the seed is replaced; the other radio parameters keep the library's defaults.
  if (radioSeed) params.seed = *radioSeed;
  const bool overRadio = radio || radioSeed.has_value();
  const int32_t code =
      overRadio ? Talvox_TextToRadioFile(handle, text.c_str(), speaker, ns, ls, nw, &params, out.c_str())
                : Talvox_TextToFile(handle, text.c_str(), speaker, ns, ls, nw, out.c_str());
  // Runs before the result is checked, so that a failed synthesis shuts the library down as well.
  Talvox_Shutdown();
  if (code != TALVOX_OK) {
    std::fprintf(stderr, "talvox_speak: synthesis failed with code %d\n", code);
    return 1;
  }
  // The temporary string behind c_str() lives until the end of the full expression, which is long
  // enough for printf to read it.
  std::printf("talvox_speak: wrote %s (voice %d: %s, speaker %d%s)\n", out.c_str(), voice->model, voice->name,
              speaker, overRadio ? (", radio seed " + std::to_string(params.seed)).c_str() : "");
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
