// Writes the parity dump of this build (support/parity.h) into the folder given:
//   talvox_parity_dump OUT_DIR
#include <cstdio>
#include <filesystem>

#include "parity.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: talvox_parity_dump OUT_DIR\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  return talvox::testing::writeParityDump(argv[1]) ? 0 : 1;
}
