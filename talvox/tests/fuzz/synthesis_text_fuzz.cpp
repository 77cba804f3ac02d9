// The text flow behind Talvox_TextToFile on arbitrary text: the built-in American lexicon and
// configuration, the stand-in graph of voice 1001, the real runtime. Any result but a written file or
// "nothing to say" is a fault, and so is a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "phonemizer.h"
#include "resources.h"
#include "support/stand_in_voices.h"
#include "synthesis.h"
#include "voice_model.h"

namespace {

class CorePhonemes : public talvox::PhonemeIdSource {
 public:
  explicit CorePhonemes(talvox::Phonemizer& p) : p_(p) {}
  bool available() override { return true; }
  std::optional<talvox::PhraseIds> phraseIds(const std::string& phrase,
                                             const talvox::VoiceIds* /*own*/) override {
    return talvox::PhraseIds{p_.PhonemesToIds(p_.PhonemizeText(phrase))};
  }

 private:
  talvox::Phonemizer& p_;
};

struct Setup {
  talvox::Phonemizer phonemizer;
  talvox::SynthesisEngine engine{
      talvox::ort::ProviderLoader{[](const char*) -> void* { return nullptr; }, nullptr},
      talvox::testing::standInVoices};
  std::uint64_t handle = 0;

  Setup() {
    const auto lexicon = talvox::findResource(talvox::kLexiconAmerican);
    const auto config = talvox::findResource(talvox::kConfigAmerican);
    if (!phonemizer.LoadLexiconBinary(lexicon.data(), lexicon.size()) ||
        !phonemizer.ParsePhonemeIdMap({reinterpret_cast<const char*>(config.data()), config.size()})) {
      std::abort();
    }
    handle = engine.LoadVoiceModel(1001, 22050);
    if (handle == 0) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* setup = new Setup();  // lives for the whole run, like the library's state
  // Long inputs only make the model slower, not the parsing more interesting.
  if (size > 512) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CorePhonemes phonemes(setup->phonemizer);
  const int code =
      talvox::SynthesizeText(setup->engine, phonemes, {setup->handle, text.c_str(), 0, {}}, "/dev/null");
  if (code != TALVOX_OK && code != TALVOX_NO_AUDIO) std::abort();
  return 0;
}
