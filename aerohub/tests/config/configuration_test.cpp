/*
 * Checks which configuration texts are accepted and what the error says for the others. One
 * parameterised test runs a table of texts through parseConfiguration, and two more cover
 * loadConfiguration, which starts from a path. Accepted rows share the port 57700 and the first
 * binding 162, so a single pair of checks serves them.
 */
#include "config/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace aerohub {
namespace {

// A row of the table; name becomes part of the test's name, so it must be unique and use only
// letters, digits and underscores.
struct ConfigCase {
  const char* name;
  const char* text;
  bool ok;
  const char* errorPart;  // a piece the error must name when !ok
};

class ConfigurationTable : public ::testing::TestWithParam<ConfigCase> {};

// The ASSERT stops a row with the wrong outcome before value() or error() is called on a result
// that does not hold it.
TEST_P(ConfigurationTable, ParsesOrNamesTheFault) {
  const auto& c = GetParam();
  auto r = parseConfiguration(c.text);
  ASSERT_EQ(r.has_value(), c.ok) << (r ? "parsed" : r.error());
  if (c.ok) {
    EXPECT_EQ(r.value().sim_port, 57700);
    EXPECT_EQ(r.value().key_bindings[0], 162U);
  } else {
    EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << r.error();
  }
}

// The rows sit on the edges of the rules. A binding of 4294967295 fits 32 bits and passes,
// 4294967296 is one too many; likewise port 65536 is one past the 16-bit limit. 57700.0 is refused
// although it is a whole number, because it is written as a float. A repeated sim_port is an
// error, while a repeat inside an ignored key is not.
INSTANTIATE_TEST_SUITE_P(
    Rules, ConfigurationTable,
    ::testing::Values(
        ConfigCase{"object_with_extra_key", R"({"sim_port":57700,"key_bindings":[162,0,0,0,0],"extra":true})",
                   true, ""},
        ConfigCase{"keys_in_any_order", R"({"key_bindings":[162,1,2,3,4294967295],"sim_port":57700})", true,
                   ""},
        ConfigCase{"array_form", "[57700,[162,2,3,4,5]]", true, ""},
        ConfigCase{"whitespace_around", " \t\r\n{\"sim_port\":57700,\"key_bindings\":[162,0,0,0,0]}\r\n ",
                   true, ""},
        ConfigCase{"nested_duplicate_in_ignored_key",
                   R"({"sim_port":57700,"key_bindings":[162,0,0,0,0],"x":{"a":1,"a":2}})", true, ""},
        ConfigCase{"four_bindings", R"({"sim_port":57700,"key_bindings":[162,0,0,0]})", false,
                   "expected an array of length 5"},
        ConfigCase{"six_bindings", R"({"sim_port":57700,"key_bindings":[162,0,0,0,0,0]})", false, "length 6"},
        ConfigCase{"bindings_as_object", R"({"sim_port":57700,"key_bindings":{"a":1}})", false, "array"},
        ConfigCase{"binding_too_large", R"({"sim_port":57700,"key_bindings":[4294967296,0,0,0,0]})", false,
                   "u32"},
        ConfigCase{"binding_negative", R"({"sim_port":57700,"key_bindings":[-1,0,0,0,0]})", false, "u32"},
        ConfigCase{"port_65536", R"({"sim_port":65536,"key_bindings":[162,0,0,0,0]})", false, "u16"},
        ConfigCase{"port_negative", R"({"sim_port":-1,"key_bindings":[162,0,0,0,0]})", false, "u16"},
        ConfigCase{"port_fraction", R"({"sim_port":57700.5,"key_bindings":[162,0,0,0,0]})", false, "u16"},
        ConfigCase{"port_integral_float", R"({"sim_port":57700.0,"key_bindings":[162,0,0,0,0]})", false,
                   "u16"},
        ConfigCase{"port_string", R"({"sim_port":"57700","key_bindings":[162,0,0,0,0]})", false, "u16"},
        ConfigCase{"duplicate_port", R"({"sim_port":1,"sim_port":57700,"key_bindings":[162,0,0,0,0]})", false,
                   "duplicate field `sim_port`"},
        ConfigCase{"missing_port", R"({"key_bindings":[162,0,0,0,0]})", false, "missing field `sim_port`"},
        ConfigCase{"missing_bindings", R"({"sim_port":57700})", false, "missing field `key_bindings`"},
        ConfigCase{"array_too_short", "[57700]", false, "expected struct Configuration with 2 elements"},
        ConfigCase{"array_too_long", "[57700,[1,2,3,4,5],3]", false, "length 3"},
        ConfigCase{"trailing_text", R"({"sim_port":57700,"key_bindings":[162,0,0,0,0]} x)", false, "parse"},
        ConfigCase{"scalar", "57700", false, "expected struct Configuration"},
        ConfigCase{"empty", "", false, "parse"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(ConfigurationFile, MissingFileIsAnError) {
  // The parent folder is missing too, so the path cannot be opened.
  auto r = loadConfiguration(std::filesystem::temp_directory_path() / "no-such-dir-aerohub" / "config.json");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("cannot read"), std::string::npos);
}

TEST(ConfigurationFile, ReadsTheFileWhole) {
  const auto path = std::filesystem::temp_directory_path() / "aerohub-config-test.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // loaded.
  std::ofstream(path) << "[57700,[162,163,0,0,0]]\n";
  auto r = loadConfiguration(path);
  // Removed before the assertion, which would otherwise leave the file behind on failure.
  std::filesystem::remove(path);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value().key_bindings[1], 163U);
}

}  // namespace
}  // namespace aerohub
