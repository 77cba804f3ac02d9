// The text exports: phonemizer set-up, eSpeak mode, text to IPA and ATC text in words.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "atc_text.h"
#include "debug_log.h"
#include "export_guard.h"
#include "library_state.h"
#include "resources.h"
#include "talvox.h"

using talvox::debugOutput;
using talvox::guardExport;
using talvox::phonemizer;
using talvox::phonemizerLock;

namespace {

// Copies what fits of `text` and a NUL; the full byte count, so the caller sees a cut.
int32_t copyOut(const std::string& text, char* buffer, int32_t bufferSize) {
  // The result is a byte count in 32 bits; a text beyond that cannot be reported.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return TALVOX_UNEXPECTED;
  // bufferSize must be at least 1, as the calling exports check; at 0 the subtraction would wrap
  // to a huge size. A 10-byte text and a buffer of 4 give 3 copied bytes, a NUL at index 3 and the
  // result 10. A result of bufferSize or more therefore means the text was cut.
  const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(bufferSize) - 1);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<int32_t>(text.size());
}

}  // namespace

extern "C" {

TALVOX_API int32_t Talvox_InitPhonemizerFromResource(int32_t dictionaryResourceId, int32_t configResourceId) {
  return guardExport<int32_t>(TALVOX_UNEXPECTED, [&]() -> int32_t {
    std::lock_guard lock(phonemizerLock);
    // Whatever happens below, the old phonemizer is gone and only a complete new one takes its place.
    phonemizer.reset();
    auto fresh = std::make_unique<talvox::Phonemizer>();
    const auto dictionary = talvox::findResource(dictionaryResourceId);
    // An empty resource counts as a failed dictionary and never reaches the loader. Returning here
    // destroys fresh and leaves phonemizer null, so Talvox_TextToIPA answers TALVOX_NO_PHONEMIZER
    // until a later call sets one up.
    if (dictionary.empty() || !fresh->LoadLexiconBinary(dictionary.data(), dictionary.size())) {
      debugOutput("[Talvox] Failed to load phoneme dictionary from resource.\n");
      return TALVOX_RESOURCE_DICTIONARY_FAILED;
    }
    const auto config = talvox::findResource(configResourceId);
    if (config.empty()) {
      debugOutput("[Talvox] Failed to load phoneme config resource.\n");
      return TALVOX_RESOURCE_CONFIG_MISSING;
    }
    if (!fresh->ParsePhonemeIdMap({reinterpret_cast<const char*>(config.data()), config.size()})) {
      debugOutput("[Talvox] Failed to parse phoneme ID map from config.\n");
      return TALVOX_RESOURCE_ID_MAP_FAILED;
    }
    // eSpeak mode is switched on per phonemizer object, so Talvox_SetEspeakPath belongs after this
    // call, not before it.
    phonemizer = std::move(fresh);
    debugOutput("[Talvox] Phonemizer initialized from resources.\n");
    return TALVOX_OK;
  });
}

TALVOX_API int32_t Talvox_InitPhonemizerFromFile(const char* dictionaryPath, const char* configPath) {
  // Checked before the lock and the reset, so a null path leaves the current phonemizer in place,
  // while the later failures leave none.
  if (dictionaryPath == nullptr || configPath == nullptr) return TALVOX_FILE_NULL_PATH;
  return guardExport<int32_t>(TALVOX_UNEXPECTED, [&]() -> int32_t {
    std::lock_guard lock(phonemizerLock);
    phonemizer.reset();
    auto fresh = std::make_unique<talvox::Phonemizer>();
    if (!fresh->LoadLexiconFile(dictionaryPath)) {
      debugOutput("[Talvox] Failed to load phoneme dictionary.\n");
      return TALVOX_FILE_DICTIONARY_FAILED;
    }
    const auto config = talvox::LoadConfigFile(configPath);
    // One code covers both a config that did not load and one whose map did not parse; the
    // resource export tells these apart.
    if (!config || !fresh->ParsePhonemeIdMap(*config)) {
      debugOutput("[Talvox] Failed to load phoneme config.\n");
      return TALVOX_FILE_CONFIG_FAILED;
    }
    phonemizer = std::move(fresh);
    debugOutput("[Talvox] Phonemizer initialized from files.\n");
    return TALVOX_OK;
  });
}

TALVOX_API int32_t Talvox_SetEspeakPath(const char* espeakPath, const char* voice) {
  return guardExport<int32_t>(TALVOX_UNEXPECTED, [&]() -> int32_t {
    std::lock_guard lock(phonemizerLock);
    // Creates an empty phonemizer when there is none, so eSpeak mode needs no dictionary first.
    // This comes before the path check, so after a null path or a failed enable Talvox_TextToIPA
    // no longer answers TALVOX_NO_PHONEMIZER.
    if (!phonemizer) phonemizer = std::make_unique<talvox::Phonemizer>();
    if (espeakPath == nullptr) return TALVOX_ESPEAK_NULL_PATH;
    if (!phonemizer->EnableEspeak(espeakPath, voice != nullptr ? voice : "en-us")) {
      debugOutput("[Talvox] Failed to enable espeak-ng mode.\n");
      return TALVOX_ESPEAK_UNAVAILABLE;
    }
    debugOutput("[Talvox] espeak-ng subprocess mode enabled.\n");
    return TALVOX_OK;
  });
}

TALVOX_API int32_t Talvox_IsEspeakMode(void) {
  return guardExport<int32_t>(0, [] {
    std::lock_guard lock(phonemizerLock);
    // 0 stands for a missing phonemizer, for one outside eSpeak mode and for an exception alike.
    return phonemizer && phonemizer->espeakMode() ? 1 : 0;
  });
}

TALVOX_API int32_t Talvox_TextToIPA(const char* text, char* buffer, int32_t bufferSize) {
  return guardExport<int32_t>(TALVOX_UNEXPECTED, [&]() -> int32_t {
    std::lock_guard lock(phonemizerLock);
    if (!phonemizer) return TALVOX_NO_PHONEMIZER;
    if (text == nullptr || buffer == nullptr || bufferSize < 1) return TALVOX_BAD_ARGUMENT;
    // The lock is held until the copy is done, so an init on another thread waits and cannot
    // destroy the phonemizer during the call.
    return copyOut(phonemizer->PhonemizeText(text), buffer, bufferSize);
  });
}

// Uses neither the phonemizer nor its lock, so it works before any init call.
TALVOX_API int32_t Talvox_SpeakableAtcText(const char* text, int32_t style, char* buffer,
                                           int32_t bufferSize) {
  return guardExport<int32_t>(TALVOX_UNEXPECTED, [&]() -> int32_t {
    const auto atcStyle = talvox::atcStyleFromInt(style);
    if (text == nullptr || buffer == nullptr || bufferSize < 1 || !atcStyle) return TALVOX_BAD_ARGUMENT;
    return copyOut(talvox::speakableAtcText(text, *atcStyle), buffer, bufferSize);
  });
}

}  // extern "C"
