#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpuid_probe.h"

namespace cpuprobe {
namespace {

// A scripted processor: the registers it answers per leaf, and every leaf it was asked for.
struct FakeCpu {
  std::uint32_t highest = 0;
  std::uint32_t leaf1Ecx = 0;
  std::uint32_t leaf7Ebx = 0;
  std::vector<std::uint32_t> asked;
};
FakeCpu fake;

CpuidRegisters fakeQuery(std::uint32_t leaf, std::uint32_t subleaf) {
  fake.asked.push_back(leaf);
  EXPECT_EQ(subleaf, 0U);
  CpuidRegisters r;
  if (leaf == 0) r.eax = fake.highest;
  if (leaf == 1) r.ecx = fake.leaf1Ecx;
  if (leaf == 7) r.ebx = fake.leaf7Ebx;
  return r;
}

struct ProbeCase {
  const char* name;
  std::uint32_t highest, leaf1Ecx, leaf7Ebx;
  bool avx, avx2, avx512;
};

class ProbeTable : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTable, AnswersFromTheRegisterBits) {
  const ProbeCase& c = GetParam();
  fake = {c.highest, c.leaf1Ecx, c.leaf7Ebx, {}};
  EXPECT_EQ(probeAvx(fakeQuery), c.avx);
  EXPECT_EQ(probeAvx2(fakeQuery), c.avx2);
  EXPECT_EQ(probeAvx512(fakeQuery), c.avx512);
}

constexpr std::uint32_t kAvx = 1U << 28, kAvx2 = 1U << 5, kF = 1U << 16, kBw = 1U << 30;

INSTANTIATE_TEST_SUITE_P(
    Cpuid, ProbeTable,
    ::testing::Values(ProbeCase{"nothing", 0, ~0U, ~0U, false, false, false},
                      ProbeCase{"leaf6_hides_leaf7", 6, kAvx, kAvx2 | kF | kBw, true, false, false},
                      ProbeCase{"all", 7, kAvx, kAvx2 | kF | kBw, true, true, true},
                      ProbeCase{"f_without_bw", 0xd, kAvx, kAvx2 | kF, true, true, false},
                      ProbeCase{"bw_without_f", 0xd, kAvx, kBw, true, false, false},
                      ProbeCase{"avx_bit_only", 1, kAvx, 0, true, false, false},
                      ProbeCase{"neighbour_bits", 0xd, ~kAvx, ~(kAvx2 | kF), false, false, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Probe, LowHighestLeafNeverAsksForLeaf7) {
  fake = {6, kAvx, kAvx2 | kF | kBw, {}};
  EXPECT_FALSE(probeAvx2(fakeQuery));
  EXPECT_FALSE(probeAvx512(fakeQuery));
  EXPECT_EQ(fake.asked, (std::vector<std::uint32_t>{0, 0}));
}

TEST(Probe, AsksTheProcessorOnEveryCall) {
  fake = {7, kAvx, kAvx2, {}};
  EXPECT_TRUE(probeAvx2(fakeQuery));
  fake.leaf7Ebx = 0;
  EXPECT_FALSE(probeAvx2(fakeQuery));
  EXPECT_EQ(fake.asked, (std::vector<std::uint32_t>{0, 7, 0, 7}));
}

// The operating system's view of the processor, by the names /proc/cpuinfo uses; nothing when it
// cannot be read.
#if defined(_WIN32)
std::optional<std::set<std::string>> osCpuFlags() {
  // Windows reports AVX-512 Foundation only; Byte and Word stay unknown.
  std::set<std::string> flags;
  if (::IsProcessorFeaturePresent(PF_AVX_INSTRUCTIONS_AVAILABLE)) flags.insert("avx");
  if (::IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE)) flags.insert("avx2");
  return flags;
}

// The DLL loaded by path with LoadLibrary, as the client application loads it.
class Library {
 public:
  explicit Library(const char* path) : module_(::LoadLibraryA(path)) {}
  ~Library() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  bool loaded() const { return module_ != nullptr; }
  std::string error() const { return "LoadLibrary failed with " + std::to_string(::GetLastError()); }
  template <typename F>
  F symbol(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};
#else
std::optional<std::set<std::string>> osCpuFlags() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("flags", 0) == 0) {
      std::istringstream words(line.substr(line.find(':') + 1));
      return std::set<std::string>{std::istream_iterator<std::string>(words),
                                   std::istream_iterator<std::string>()};
    }
  }
  return std::nullopt;
}

// The shared library loaded by path with dlopen, as the client application loads it.
class Library {
 public:
  explicit Library(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  bool loaded() const { return handle_ != nullptr; }
  std::string error() const { return dlerror(); }
  template <typename F>
  F symbol(const char* name) const {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};
#endif

// The shared library, loaded by path as the client application does, agrees with the operating
// system's view.
TEST(SharedLibrary, AgreesWithTheOperatingSystemFlags) {
  const auto osFlags = osCpuFlags();
  ASSERT_TRUE(osFlags.has_value()) << "no flags line in /proc/cpuinfo";
  const std::set<std::string>& flags = *osFlags;
  const Library lib(CPUPROBE_LIBRARY_PATH);
  ASSERT_TRUE(lib.loaded()) << lib.error();
  using Probe = bool (*)();
  auto avx = lib.symbol<Probe>("has_avx");
  auto avx2 = lib.symbol<Probe>("has_avx2");
  auto avx512 = lib.symbol<Probe>("has_avx512");
  ASSERT_TRUE(avx && avx2 && avx512);
  // The system may hide features it has not enabled; the probe reports the processor, so it can
  // only ever say more than the flags do, never less.
  if (flags.count("avx")) {
    EXPECT_TRUE(avx());
  }
  if (flags.count("avx2")) {
    EXPECT_TRUE(avx2());
  }
  if (flags.count("avx512f") && flags.count("avx512bw")) {
    EXPECT_TRUE(avx512());
  }
  // The library and the in-process probe read the same processor.
  EXPECT_EQ(avx(), probeAvx(queryProcessor));
  EXPECT_EQ(avx2(), probeAvx2(queryProcessor));
  EXPECT_EQ(avx512(), probeAvx512(queryProcessor));
}

}  // namespace
}  // namespace cpuprobe
