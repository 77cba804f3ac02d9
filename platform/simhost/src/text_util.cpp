/*
 * Opens a JSON file and parses it, rethrowing the library's parse errors as std::runtime_error so
 * callers handle one exception type.
 */
#include "text_util.h"

#include <fstream>
#include <stdexcept>

namespace simhost {

nlohmann::json readJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(file.string() + ": " + error.what());
  }
}

}  // namespace simhost
