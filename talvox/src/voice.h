// What a loaded voice reads: the phoneme id map and framing ids of its own configuration, kept with
// the model so that a voice never depends on whichever configuration was loaded last.
#ifndef TALVOX_VOICE_H
#define TALVOX_VOICE_H

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "voice_config.h"

namespace talvox {

struct VoiceIds {
  PhonemeIdMap map;
  std::int32_t padId = 0;
  std::int32_t bosId = 1;
  std::int32_t eosId = 2;
  // The built-in configuration resource the ids came from; 0 for a configuration file.
  int configuration = 0;

  [[nodiscard]] std::vector<std::int64_t> idsOf(std::string_view ipa) const {
    return phonemesToIds(ipa, map, padId, bosId, eosId);
  }
};

// The ids of a configuration text; null when it holds no usable map (or a malformed escape).
std::shared_ptr<const VoiceIds> voiceIdsOf(std::string_view configText, int configuration);

// The ids of built-in voice model `modelResourceId`, from the configuration the build pairs it with;
// null for a model the build does not carry.
std::shared_ptr<const VoiceIds> builtInVoiceIds(int modelResourceId);

// The ids of the configuration that sits beside a model file as "<model path>.json", the way voices
// are published; null when there is none. The path is UTF-8.
std::shared_ptr<const VoiceIds> voiceIdsBeside(const char* modelPath);

}  // namespace talvox

#endif  // TALVOX_VOICE_H
