// Phonemes from the external eSpeak NG program, once a path proves to be one.
#ifndef TALVOX_ESPEAK_PHONEMIZER_H
#define TALVOX_ESPEAK_PHONEMIZER_H

#include <string>
#include <string_view>

#include "espeak_runner.h"

namespace talvox {

class EspeakPhonemizer {
 public:
  // Switches to the eSpeak NG program at `path` once it proves to be one; false changes nothing.
  bool enable(std::string_view path, std::string_view voice);
  // IPA printed by eSpeak NG for `text`, trimmed; empty when it failed or printed nothing.
  [[nodiscard]] std::string run(std::string_view text) const;

  [[nodiscard]] bool enabled() const noexcept { return enabled_; }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  [[nodiscard]] const std::string& voice() const noexcept { return voice_; }

  // Bounds of each run; tests shorten them.
  void setCaptureLimits(const CaptureLimits& limits) { limits_ = limits; }

 private:
  bool enabled_ = false;
  std::string path_;
  std::string voice_ = "en-us";
  CaptureLimits limits_;
};

}  // namespace talvox

#endif  // TALVOX_ESPEAK_PHONEMIZER_H
