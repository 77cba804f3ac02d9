/*
 * Checks that the folder named by USERPROFILE comes back unchanged, non-ASCII characters included,
 * that the log and configuration work beneath it, and that an unset or empty variable gives no
 * folder. The tests change process-wide state, namely the environment variable and the default
 * logger. The fixture removes the loggers and the folder after each test.
 */
#include "system/user_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "config/configuration.h"
#include "config/logger.h"

namespace aerohub {
namespace {

constexpr const char* kLogModule = "aerohub::tests::user_profile";

// Windows paths hold wide characters, so the wide call passes them on without a code page
// conversion. A failed ASSERT leaves this helper, not the test that called it.
void setProfileVariable(const std::filesystem::path& value) {
#ifdef _WIN32
  ASSERT_EQ(_wputenv_s(L"USERPROFILE", value.c_str()), 0);
#else
  ASSERT_EQ(::setenv("USERPROFILE", value.c_str(), 1), 0);
#endif
}

void clearProfileVariable() {
#ifdef _WIN32
  // An empty value removes the variable.
  ASSERT_EQ(_wputenv_s(L"USERPROFILE", L""), 0);
#else
  ASSERT_EQ(::unsetenv("USERPROFILE"), 0);
#endif
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class UserProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A user name no single-byte code page holds whole.
    root_ = std::filesystem::temp_directory_path() /
            std::filesystem::path(u8"aerohub-profile-Zoë-Ωmega-飛行-" +
                                  std::u8string(reinterpret_cast<const char8_t*>(
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name())));
    // The folder name is the same on each run of a test, so leftovers of an aborted run are
    // cleared first.
    std::filesystem::remove_all(root_);
  }
  void TearDown() override {
    // The log file must be closed before its folder is removed, as Windows does not normally
    // delete open files. The pointer can be null, since drop_all also drops the default logger.
    if (auto* logger = spdlog::default_logger_raw()) logger->flush();
    spdlog::drop_all();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::filesystem::path root_;
};

TEST_F(UserProfileTest, NamesTheFolderWithEveryCharacterAndTheBridgeWritesThere) {
  setProfileVariable(root_);
  const auto profile = userProfileFolder();
  ASSERT_TRUE(profile.has_value());
  EXPECT_EQ(*profile, root_);

  // The log and the configuration are reached through that folder, and errors name it in UTF-8.
  const auto data = dataFolderUnder(*profile);
  // SetUp leaves root_ absent and the test creates no folders itself, so this succeeds only if the
  // bridge's own code creates them. Writing config.json below relies on that as well.
  ASSERT_TRUE(openLogger(data / "corvane.log", {.console = false}));
  AH_INFO("line under {}", "the profile");
  spdlog::default_logger_raw()->flush();
  // The path is spelled out rather than taken from data, which also checks the folder that
  // dataFolderUnder returned.
  EXPECT_NE(readAll(root_ / "AppData" / "LocalLow" / "Halvern" / "Corvane" / "corvane.log")
                .find("line under the profile"),
            std::string::npos);

  // Loading before the file exists provokes the error whose text must contain the folder name.
  const auto missing = loadConfiguration(data / "config.json");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("Zoë-Ωmega-飛行"), std::string::npos) << missing.error();

  std::ofstream(data / "config.json") << R"({"sim_port":500,"key_bindings":[0,0,0,0,0]})";
  const auto config = loadConfiguration(data / "config.json");
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config.value().sim_port, 500);
}

TEST_F(UserProfileTest, UnsetOrEmptyIsNoFolder) {
  clearProfileVariable();
  EXPECT_FALSE(userProfileFolder().has_value());
#ifndef _WIN32
  // Windows cannot hold an empty variable; setting one removes it, as above.
  ASSERT_EQ(::setenv("USERPROFILE", "", 1), 0);
  EXPECT_FALSE(userProfileFolder().has_value());
#endif
}

}  // namespace
}  // namespace aerohub
