/*
 * Gets a voice's phoneme ids from its configuration: a built-in resource paired with the model, or
 * the JSON file beside the model file. Both ways end in voiceIdsOf, and a null result means no
 * usable ids.
 */
#include "voice.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "built_in_voices.h"
#include "resources.h"

namespace talvox {

std::shared_ptr<const VoiceIds> voiceIdsOf(std::string_view configText, int configuration) {
  try {
    std::optional<PhonemeIdScan> scan = scanPhonemeIdMap(configText);
    if (!scan || scan->map.empty()) return nullptr;
    auto ids = std::make_shared<VoiceIds>();
    ids->map = std::move(scan->map);
    // Each of "_", "^" and "$" that the map lacks leaves its VoiceIds default in place: 0, 1 or 2.
    ids->padId = scan->padId.value_or(ids->padId);
    ids->bosId = scan->bosId.value_or(ids->bosId);
    ids->eosId = scan->eosId.value_or(ids->eosId);
    ids->configuration = configuration;
    return ids;
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
}

std::shared_ptr<const VoiceIds> builtInVoiceIds(int modelResourceId) {
  for (const BuiltInVoice& voice : kBuiltInVoices) {
    // Only the low 16 bits count, so 0x10005 looks for the model with id 5.
    if (voice.model != (modelResourceId & 0xFFFF)) continue;
    const auto bytes = findResource(voice.config);
    return voiceIdsOf({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, voice.config);
  }
  return nullptr;
}

std::shared_ptr<const VoiceIds> voiceIdsBeside(const char* modelPath) {
  if (modelPath == nullptr) return nullptr;
  std::u8string utf8(reinterpret_cast<const char8_t*>(modelPath));
  utf8 += u8".json";
  // A path object from UTF-8 opens with the wide-character functions where the system needs them.
  std::ifstream in(std::filesystem::path(utf8), std::ios::binary);
  if (!in) return nullptr;
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // The 0 marks ids that came from a file, not from a built-in resource.
  return voiceIdsOf(text, 0);
}

}  // namespace talvox
