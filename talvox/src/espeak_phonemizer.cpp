#include "espeak_phonemizer.h"

#include <sys/stat.h>

#include "debug_log.h"

namespace talvox {

bool EspeakPhonemizer::enable(std::string_view path, std::string_view voice) {
  std::string program(path);
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0) {
    debugOutput("[Phonemizer] espeak-ng not found at path\n");
    return false;
  }
  const std::string version = RunCapture({program, "--version"}, limits_);
  if (version.size() < 9 || version.find("eSpeak NG") == std::string::npos) {
    debugOutput("[Phonemizer] espeak-ng test failed\n");
    return false;
  }
  path_ = std::move(program);
  voice_ = voice;
  enabled_ = true;
  debugOutput("[Phonemizer] espeak-ng mode enabled\n");
  return true;
}

std::string EspeakPhonemizer::run(std::string_view text) const {
  const std::string output = RunCapture(espeakArguments(path_, voice_, text), limits_);
  return std::string(trimEspeakOutput(output));
}

}  // namespace talvox
