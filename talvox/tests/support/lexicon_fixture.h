// Small lexicons and files for the speech library's tests.
#ifndef TALVOX_TESTS_LEXICON_FIXTURE_H
#define TALVOX_TESTS_LEXICON_FIXTURE_H

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvox::testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The binary lexicon format: u32 count, then u16 length + word, u16 length + IPA per entry.
inline std::vector<std::uint8_t> binaryLexicon(std::uint32_t count, const Entries& entries) {
  std::vector<std::uint8_t> out;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(count >> shift));
  const auto put = [&](std::string_view s) {
    out.push_back(static_cast<std::uint8_t>(s.size() & 0xFF));
    out.push_back(static_cast<std::uint8_t>(s.size() >> 8));
    out.insert(out.end(), s.begin(), s.end());
  };
  for (const auto& [word, ipa] : entries) {
    put(word);
    put(ipa);
  }
  return out;
}

inline std::vector<std::uint8_t> binaryLexicon(const Entries& entries) {
  return binaryLexicon(static_cast<std::uint32_t>(entries.size()), entries);
}

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    // A fresh name, created by this call and no other (create_directory fails on an existing one).
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = std::filesystem::temp_directory_path() / ("talvox-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) return;
    }
    std::abort();
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes `bytes` into the file `name` and gives its path.
  template <class Bytes>
  [[nodiscard]] std::string write(const std::string& name, const Bytes& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }
  [[nodiscard]] std::string path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace talvox::testing

#endif  // TALVOX_TESTS_LEXICON_FIXTURE_H
