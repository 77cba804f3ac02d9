// Talvox: English text to speech, as 16-bit mono WAV files or as audio handed over while it is made.
//
// clang-format off
//   if (Talvox_InitPhonemizerFromResource(1003, 1004) != TALVOX_OK) return;  // lexicon + configuration
//   uint64_t voice = Talvox_LoadEmbeddedModel(1001, 22050);                   // 0 on failure
//   // 1004's "inference" defaults: noise_scale, length_scale, noise_w
//   Talvox_TextToFile(voice, "Cleared to land.", 0, 0.667f, 1.0f, 0.333f, "/tmp/out.wav");
//
//   TalvoxRadioParams radio = Talvox_RadioDefaultParams();                    // the same, over the radio
//   radio.seed = 7;
//   Talvox_TextToRadioFile(voice, "Cleared to land.", 0, 0.667f, 1.0f, 0.333f, &radio, "/tmp/radio.wav");
//
//   // Phrase by phrase into a callback (play_samples is the caller's): see Talvox_TextToStream.
//   Talvox_TextToStream(voice, "Cleared to land. Wind calm.", 0, 0.667f, 1.0f, 0.333f, NULL, play_samples, player);
//
//   char ipa[256];
//   int32_t n = Talvox_TextToIPA("Hello, world.", ipa, sizeof ipa);         // n >= sizeof ipa: truncated
//   char words[256];                                    // "runway two seven left, cleared to land."
//   Talvox_SpeakableAtcText("RWY 27L, cleared to land.", TALVOX_ATC_FAA, words, sizeof words);
//   Talvox_Shutdown();                                                        // the library can start over
// clang-format on
//
// Built-in resources: lexicons 1003 (American) and 1006 (British); voice configurations 1004, 1005
// and 1008; voice models 1001, 1002 and 1007. The sets that belong together are 1003/1004/1001,
// 1006/1005/1002 and 1003/1008/1007. Each configuration is its voice's own Piper .onnx.json: take the
// sample rate, the speaker ids and the "inference" defaults (noise_scale, length_scale, noise_w)
// from it. A single-speaker voice ignores the speaker id. Phrases are read with the phoneme id map of
// the configuration given to the initialisation; a loaded voice also carries its own configuration's
// map (a built-in voice its pair's, a model file the "<model>.json" beside it), which is used only
// when the phonemizer has none (eSpeak mode without an initialisation).
//
// A voice of the user's own, any Piper voice (model.onnx with its model.onnx.json):
// clang-format off
//   uint64_t own = Talvox_LoadModelFromFile("model.onnx", 22050);      // UTF-8 path; 0 on failure
//   Talvox_InitPhonemizerFromFile("lexicon.json", "model.onnx.json");
//   // or, for a voice of the standard eSpeak id map (every Piper eSpeak voice):
//   Talvox_InitPhonemizerFromResource(1003, 1004);
// clang-format on
//
// Threading: any thread may call any function at any time. The library has no threads of its own.
// Text work (initialisation, eSpeak, TextToIPA, the phonemizing step of the text functions) is
// serialised by one lock, model loading and model runs by another; no function holds both. An eSpeak
// run blocks every other text call until it ends. SpeakableAtcText shares no state and takes no lock.
//
// Ownership: strings passed in are NUL-terminated and only read during the call (texts in UTF-8).
// Output buffers belong to the caller. Model handles belong to the library: release them with
// Talvox_UnloadModel or all at once with Talvox_Shutdown; 0 is never a valid handle. Each
// initialisation replaces the whole phonemizer, eSpeak settings included.
//
// Failures are reported by result value only; diagnostics go to the debug output (standard error
// here), one line each, beginning "[Talvox] " or "[Phonemizer] ". No function throws or exits.
#ifndef TALVOX_H
#define TALVOX_H

// A C header: C's own headers and type names.
// NOLINTBEGIN(modernize-deprecated-headers,modernize-use-using)

#include <stdint.h>

#if defined(_WIN32)
#if defined(TALVOX_BUILDING_LIBRARY)
#define TALVOX_API __declspec(dllexport)
#else
#define TALVOX_API __declspec(dllimport)
#endif
#else
#define TALVOX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Result codes. Negative codes name what was wrong with the state or the arguments of one export,
// so the same value means different things for different exports (see each one); 10 to 14 come from
// the synthesis functions.
enum {
  TALVOX_OK = 0,             // success
  TALVOX_UNEXPECTED = -100,  // an unexpected internal error (out of memory, malformed data)

  TALVOX_RESOURCE_DICTIONARY_FAILED = -1,  // lexicon resource missing, empty or malformed
  TALVOX_RESOURCE_CONFIG_MISSING = -2,     // configuration resource missing or empty
  TALVOX_RESOURCE_ID_MAP_FAILED = -3,      // configuration holds no usable phoneme id map

  TALVOX_FILE_NULL_PATH = -1,          // a path is null; the current phonemizer is kept
  TALVOX_FILE_DICTIONARY_FAILED = -2,  // lexicon file unreadable or malformed
  TALVOX_FILE_CONFIG_FAILED = -3,      // configuration file unreadable or without a phoneme id map

  TALVOX_ESPEAK_NULL_PATH = -1,    // the eSpeak NG path is null
  TALVOX_ESPEAK_UNAVAILABLE = -2,  // the program is missing or is not eSpeak NG

  TALVOX_NO_PHONEMIZER = -1,  // no initialisation has succeeded (TextToIPA, TextToFile)
  TALVOX_BAD_ARGUMENT = -2,   // TextToIPA, SpeakableAtcText: null text or buffer, size below 1 or (the
                              // latter) an unknown style; TextToFile: null text or path
  TALVOX_NO_AUDIO = -3,       // TextToFile: the text has no phrases, or they produced no samples

  TALVOX_UNKNOWN_HANDLE = 10,  // no model is loaded under this handle
  TALVOX_BAD_IDS = 11,         // SynthesizeToFile: ids null, count below 1, or path null
  TALVOX_NO_OUTPUT = 12,       // the model run produced no output
  TALVOX_WRITE_FAILED = 13,    // the WAV file could not be written (or the sample rate is not positive)
  TALVOX_RUNTIME_ERROR = 14    // the inference runtime reported an error
};

// Loads lexicon resource `dictionaryResourceId` and the phoneme id map of configuration resource
// `configResourceId` (low 16 bits of each). 0; on failure -1, -2, -3 or -100 and no phonemizer at all.
TALVOX_API int32_t Talvox_InitPhonemizerFromResource(int32_t dictionaryResourceId, int32_t configResourceId);

// Same from files: a lexicon (binary, or text starting with "{") and a voice configuration.
// 0; -1 when a path is null (nothing changes); -2, -3 or -100 and no phonemizer at all.
TALVOX_API int32_t Talvox_InitPhonemizerFromFile(const char* dictionaryPath, const char* configPath);

// Hands texts to the eSpeak NG program at `espeakPath` with `voice` (null means "en-us"); creates an
// empty phonemizer first if none exists. 0; -1 path null; -2 not eSpeak NG (settings unchanged); -100.
TALVOX_API int32_t Talvox_SetEspeakPath(const char* espeakPath, const char* voice);

// 1 when a phonemizer exists and eSpeak mode is on; 0 otherwise.
TALVOX_API int32_t Talvox_IsEspeakMode(void);

// Writes the IPA of `text` into `buffer` (at most bufferSize - 1 bytes and a NUL; the cut may split a
// UTF-8 character). The full IPA length in bytes, which exceeds bufferSize - 1 when the text was cut;
// -1 no phonemizer; -2 null text or buffer, or bufferSize below 1; -100.
TALVOX_API int32_t Talvox_TextToIPA(const char* text, char* buffer, int32_t bufferSize);

// Phraseology styles of Talvox_SpeakableAtcText.
enum {
  TALVOX_ATC_FAA = 0,  // digits "... four five ... niner", "point", "center"
  TALVOX_ATC_ICAO = 1  // digits "... tree fower fife ... niner", "tousand", "decimal", "centre"
};

// Writes `text` in words as a controller or pilot says it, ready for Talvox_TextToFile: numbers digit
// by digit or as altitudes, flight levels, runways, frequencies, altimeter settings, winds and times;
// lone capitals and codes such as "N123AB" in the spelling alphabet; radio abbreviations. Everything
// else is kept. Needs no phonemizer. Cut like Talvox_TextToIPA; the full length in bytes; -2 null text
// or buffer, bufferSize below 1 or an unknown style; -100.
TALVOX_API int32_t Talvox_SpeakableAtcText(const char* text, int32_t style, char* buffer, int32_t bufferSize);

// Loads voice model resource `modelResourceId` (low 16 bits), producing audio at `sampleRate` Hz.
// A new handle (never 0); 0 on any failure.
TALVOX_API uint64_t Talvox_LoadEmbeddedModel(int32_t modelResourceId, int32_t sampleRate);

// Loads the voice model file at `modelPath` (UTF-8; opened with the wide-character functions on
// Windows), producing audio at `sampleRate` Hz: the "audio"."sample_rate" of its configuration. The
// file is read once and may be removed afterwards. A new handle (never 0); 0 on any failure.
TALVOX_API uint64_t Talvox_LoadModelFromFile(const char* modelPath, int32_t sampleRate);

// Speaks `text` with model `handle` and writes the WAV file `wavPath`: the phrases (cut after ".", "!"
// and "?") one after the other, 0.35 s of silence after each closed one but the last. 0; -1 no
// phonemizer; -2 text or path null; -3 nothing to say; 10 unknown handle; 12, 13, 14 from the model
// run or the file; -100.
TALVOX_API int32_t Talvox_TextToFile(uint64_t handle, const char* text, int32_t speakerId, float noiseScale,
                                     float lengthScale, float noiseW, const char* wavPath);

// How the radio voice sounds: VHF airband audio, band-limited, compressed, with a little hiss and
// distortion and a squelch tail after the transmission. The band applies twice, as on the air: the
// transmitter's before its compressor and clip, the receiver's after the hiss. A flat struct of plain
// fields, passed and returned by value: start from Talvox_RadioDefaultParams() and change what you
// need; it needs no allocation or release, and a caller in any language declares it once. Flat
// arguments would have given Talvox_TextToStream thirteen.
typedef struct TalvoxRadioParams {
  float low_cut_hz;        /* default 300 */
  float high_cut_hz;       /* default 3400; kept below half the sample rate */
  float compression;       /* 0..1 */
  float noise_level;       /* hiss RMS relative to full scale */
  float distortion;        /* 0..1 */
  int32_t squelch_tail_ms; /* 0: none; at most 10000 */
  uint32_t seed;           /* same seed, same samples */
} TalvoxRadioParams;

// The defaults: 300 to 3400 Hz, compression 0.6, hiss 0.008, distortion 0.25, a 150 ms squelch
// tail, seed 1; the same for every voice.
TALVOX_API TalvoxRadioParams Talvox_RadioDefaultParams(void);

// Talvox_TextToFile over the radio: the same phrases and pauses, then the squelch tail. `radio` null
// means the defaults; parameters out of range (not a number, negative, low_cut_hz not below
// high_cut_hz, compression or distortion outside 0..1) give -2. Otherwise Talvox_TextToFile's results.
TALVOX_API int32_t Talvox_TextToRadioFile(uint64_t handle, const char* text, int32_t speakerId,
                                          float noiseScale, float lengthScale, float noiseW,
                                          const TalvoxRadioParams* radio, const char* path);

// Receives audio from Talvox_TextToStream. `samples` are 16-bit mono at the voice's sample rate,
// owned by the library and valid only until the callback returns: copy what you keep. Return nonzero
// to stop the rest of the text.
typedef int32_t (*TalvoxAudioCallback)(const int16_t* samples, int32_t count, void* user);

// Speaks `text` into `callback` as it is made: one call per phrase, in the order of the text, as soon
// as the phrase leaves the model, with the pause after it at its end; with `radio` (null: the clean
// voice) the squelch tail comes as a last call. The calls, joined, are exactly the samples that
// Talvox_TextToFile (or Talvox_TextToRadioFile with the same `radio`) writes. The callback runs on the
// calling thread, inside this call, with no lock of the library held, so it may call the library
// itself; `user` is handed to it unchanged.
// Results are Talvox_TextToFile's: -2 for a null text or callback or bad radio parameters; 13 when
// the voice was loaded with a sample rate of 0 or less (nothing is delivered then). A failing phrase
// ends the call with its code after the phrases before it were delivered. A stop by the callback is
// a success: 0, and no further calls.
TALVOX_API int32_t Talvox_TextToStream(uint64_t handle, const char* text, int32_t speakerId, float noiseScale,
                                       float lengthScale, float noiseW, const TalvoxRadioParams* radio,
                                       TalvoxAudioCallback callback, void* user);

// Runs model `handle` once on `idCount` phoneme ids and writes the WAV file `wavPath`.
// 0; 10 unknown handle (tested first); 11 ids null, idCount below 1 or path null; 12, 13, 14.
TALVOX_API int32_t Talvox_SynthesizeToFile(uint64_t handle, const int32_t* ids, int32_t idCount,
                                           int32_t speakerId, float noiseScale, float lengthScale,
                                           float noiseW, const char* wavPath);

// Releases the model under `handle`; an unknown handle is ignored.
TALVOX_API void Talvox_UnloadModel(uint64_t handle);

// Releases every model, the inference runtime and the phonemizer; handles start again at 1.
TALVOX_API void Talvox_Shutdown(void);

#ifdef __cplusplus
}
#endif

// NOLINTEND(modernize-deprecated-headers,modernize-use-using)

#endif  // TALVOX_H
