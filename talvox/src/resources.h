// Resources built into the library, found by the numeric ids callers use (talvox_embed_resource in
// cmake/TalvoxResources.cmake links them in).
#ifndef TALVOX_RESOURCES_H
#define TALVOX_RESOURCES_H

#include <cstdint>
#include <span>

#include "built_in_voices.h"

namespace talvox {

// The rows of the voice table (talvox/voices/voices.lock keeps them in this order), by the names
// the tests and tools give them.
inline constexpr int kVoiceAmerican = kBuiltInVoices[0].model;
inline constexpr int kLexiconAmerican = kBuiltInVoices[0].lexicon;
inline constexpr int kConfigAmerican = kBuiltInVoices[0].config;
inline constexpr int kVoiceBritish = kBuiltInVoices[1].model;
inline constexpr int kLexiconBritish = kBuiltInVoices[1].lexicon;
inline constexpr int kConfigBritish = kBuiltInVoices[1].config;
inline constexpr int kVoiceAmericanSecond = kBuiltInVoices[2].model;
inline constexpr int kConfigAmericanLarge = kBuiltInVoices[2].config;  // with the American lexicon

// The bytes of resource `id` (its low 16 bits, as resource ids are 16-bit), valid for the life of
// the process and never copied; empty when there is no such resource. The lexicons and
// configurations, in talvox_core.
std::span<const std::uint8_t> findResource(int id) noexcept;

// The same for the voice models, which only the shared library and the programs that link
// talvox_voices carry.
std::span<const std::uint8_t> findVoiceModelResource(int id) noexcept;

}  // namespace talvox

#endif  // TALVOX_RESOURCES_H
