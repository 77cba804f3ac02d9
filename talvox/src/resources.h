// Resources built into the library, found by the numeric ids callers use (talvox_embed_resource in
// cmake/TalvoxResources.cmake links them in).
#ifndef TALVOX_RESOURCES_H
#define TALVOX_RESOURCES_H

#include <cstdint>
#include <span>

namespace talvox {

inline constexpr int kLexiconAmerican = 1003;
inline constexpr int kLexiconBritish = 1006;
inline constexpr int kConfigAmerican = 1004;       // with lexicon 1003
inline constexpr int kConfigBritish = 1005;        // with lexicon 1006
inline constexpr int kConfigAmericanLarge = 1008;  // with lexicon 1003

inline constexpr int kVoiceAmerican = 1001;        // with configuration 1004
inline constexpr int kVoiceBritish = 1002;         // with configuration 1005
inline constexpr int kVoiceAmericanSecond = 1007;  // with configuration 1008

// The bytes of resource `id` (its low 16 bits, as resource ids are 16-bit), valid for the life of
// the process and never copied; empty when there is no such resource. The lexicons and
// configurations, in talvox_core.
std::span<const std::uint8_t> findResource(int id) noexcept;

// The same for the voice models, which only the shared library and the programs that link
// talvox_voices carry.
std::span<const std::uint8_t> findVoiceModelResource(int id) noexcept;

}  // namespace talvox

#endif  // TALVOX_RESOURCES_H
