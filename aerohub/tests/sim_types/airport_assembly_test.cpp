/*
 * Feeds airport collections, read from dumps or built in memory, through the replay and assembly
 * code and checks the files and log lines that result. The fixture gives every test its own folder
 * tree and makes its work folder the current one, because the dumps and editor copies are reached
 * through the relative path ../Editor. Generated files go to a data folder below a temporary home
 * instead. A test places its dumps, runs a replay or an assembly, then reads the results back or
 * lists them. GUIDs are normalised before texts of different runs are compared.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "sim_types/airport_assembly.h"
#include "sim_types/airport_collector.h"
#include "sim_types/airport_collector_ai.h"
#include "sim_types/airport_output.h"
#include "sim_types/airport_replay.h"
#include "sim_types/traffic_assembly.h"
#include "support/harvest_helpers.h"
#include "support/json_keys.h"
#include "support/log_capture.h"
#include "support/synthetic_airport.h"

namespace aerohub {
namespace {

namespace fs = std::filesystem;
using testing::Keys;
using testing::keysOf;
using testing::LogCapture;
using testing::parseOrdered;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// a missing result shows up as a failed comparison and not as an exception.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders and replaces an existing file. The stream is a temporary, so the text
// is flushed and the file closed before the function returns.
void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string normaliseGuids(const std::string& text) {
  return testing::numberGuids(text);
}

// Paths relative to root, sorted because directory iteration has no defined order. Folders are not
// listed, and a root that does not exist gives the same empty list as an empty one.
std::vector<fs::path> filesUnder(const fs::path& root) {
  std::vector<fs::path> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The current folder belongs to the whole process, so tests of this fixture must not run at the
// same time in one process.
class AirportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("aerohub-airport-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "home");
    previousDir_ = fs::current_path();
    fs::current_path(root_ / "work");
    output_ = AirportOutput::inDataFolder(dataFolder(root_ / "home"));
  }
  void TearDown() override {
    // The current folder lies inside the tree, so the process leaves it before the tree is
    // removed.
    fs::current_path(previousDir_);
    fs::remove_all(root_);
  }

  // Takes the profile as a parameter so that a test can also place the data folder under a path
  // where no folder can be created.
  static fs::path dataFolder(const fs::path& profile) {
    return profile / "AppData/LocalLow/Halvern/Corvane/";
  }

  // Spelled out apart from output_, so a change in where AirportOutput places its files makes
  // these tests fail.
  [[nodiscard]] fs::path output() const {
    return root_ / "home/AppData/LocalLow/Halvern/Corvane/GeneratedAirports";
  }
  // A sibling of the work folder, which is how ../Editor/StreamingAirports resolves from there.
  [[nodiscard]] fs::path editor() const { return root_ / "Editor/StreamingAirports"; }
  void putAirportDump(const std::string& icao, const std::string& text) {
    writeFile(editor() / "DebugAirports" / (icao + "_raw.json"), text);
  }
  // Traffic dumps have their own folder and name pattern: KCRV gives KCRV.traffic_raw.json, while
  // the airport dump is KCRV_raw.json.
  void putTrafficDump(const std::string& icao, const std::string& text) {
    writeFile(editor() / "DebugTrafficAirports" / (icao + ".traffic_raw.json"), text);
  }

  fs::path root_;
  fs::path previousDir_;
  AirportOutput output_;
};

// The build supplies this folder through a macro. It must be writable when the expected file is to
// be updated.
const fs::path kData = AIRPORT_TEST_DATA;

TEST_F(AirportFilesTest, HandMadeAirportMatchesItsCheckedFile) {
  LogCapture log;
  putAirportDump("KCRV", readFile(kData / "KCRV_raw.json"));
  auto r = replayAirportDump("KCRV", output_);
  ASSERT_TRUE(r) << r.error();
  const std::string written = readFile(output() / "KCRV.json");
  const std::string normalised = normaliseGuids(written);
  // With this variable set, the expected file is rewritten before it is read, so the comparison
  // below passes by construction; the checks by value still apply.
  if (std::getenv("AEROHUB_UPDATE_EXPECTED") != nullptr)
    writeFile(kData / "KCRV.expected.json", normalised + "\n");
  const std::string expected = readFile(kData / "KCRV.expected.json");
  EXPECT_EQ(normalised + "\n", expected);

  // What the checked file stands for, by value.
  const auto airport = parseOrdered(written);
  EXPECT_EQ(airport["areaCode"], "KC");
  EXPECT_EQ(airport["runways"].size(), 4U);
  EXPECT_EQ(airport["runways"][0]["runwayIdentifier"], "17R");
  EXPECT_EQ(airport["runways"][1]["runwayIdentifier"], "35L");
  EXPECT_EQ(airport["runways"][1]["magneticBearingDegrees"], 350.0);
  EXPECT_EQ(airport["runways"][0]["latitudeStart"], 35.979);
  EXPECT_EQ(airport["runways"][3]["isPaved"], false);
  EXPECT_EQ(airport["comms"].size(), 5U);
  EXPECT_EQ(airport["approaches"][0]["runwayIdentifier"], "17R");
  EXPECT_EQ(airport["approaches"][0]["approachSuffix"], "Z");
  EXPECT_EQ(airport["approaches"][0]["missedApproachLegs"][0]["legType"], "VM");
  // Seven kept paths make fourteen nodes at seven positions; the path with a missing point is
  // reported, the one of type 6 silently left out.
  const auto& points = airport["rawTaxiPoints"];
  EXPECT_EQ(points.size(), 7U);
  std::size_t edges = 0;
  // A path is counted once from each of its two ends, so seven paths give 7 × 2 = 14 connections.
  for (const auto& p : points) edges += p["connections"].size();
  EXPECT_EQ(edges, 14U);
  EXPECT_TRUE(log.contains("warning Skipped 1 taxi paths of airport KCRV"));

  // The duration and its unit vary from run to run, so the pattern accepts any number with any of
  // the four units.
  const std::regex timing1(
      "info Time to create points from paths: [0-9]+(\\.[0-9]+)?(s|ms|µs|ns) for airport: KCRV\n");
  const std::regex timing2(
      "info Total time to create airport paths: [0-9]+(\\.[0-9]+)?(s|ms|µs|ns) for airport: KCRV\n");
  int timings = 0;
  // regex_match needs the whole line to fit, its line break included, and a line can fit one
  // pattern at most.
  for (const auto& line : log.lines())
    timings += std::regex_match(line, timing1) + std::regex_match(line, timing2);
  EXPECT_EQ(timings, 2);
}

TEST_F(AirportFilesTest, TrafficFileIsTheAirportFileWithoutParkingAndNetwork) {
  const std::string dump = readFile(kData / "KCRV_raw.json");
  putAirportDump("KCRV", dump);
  putTrafficDump("KCRV", dump);  // a full collection reads as a traffic one
  ASSERT_TRUE(replayAirportDump("KCRV", output_));
  auto r = replayTrafficDump("KCRV", output_);
  ASSERT_TRUE(r) << r.error();
  auto airport = parseOrdered(readFile(output() / "KCRV.json"));
  const auto traffic = parseOrdered(readFile(output() / "KCRV.traffic.json"));
  EXPECT_EQ(keysOf(traffic),
            (Keys{"icaoId", "name", "areaCode", "hasIfr", "latitude", "longitude", "elevationFeet",
                  "magneticVariation", "runways", "approaches", "sids", "stars", "comms"}));
  // Dropping the parking and the taxi network from the airport file must leave exactly the traffic
  // file.
  airport.erase("gates");
  airport.erase("rawTaxiPoints");
  EXPECT_EQ(traffic, airport);
}

TEST_F(AirportFilesTest, CollectionWithoutAirportWritesUnknown) {
  // A null airport is accepted as long as the lists are there. Without an identifier to name the
  // files, the assembly uses Unknown and writes an empty object.
  const std::string empty =
      R"({"airport":null,"runways":[],"approaches":[],"sids":[],"stars":[],"gates":[],"taxi_paths":[],)"
      R"("taxi_names":[],"frequencies":[],"taxi_points":[],"starts":[],"pavment_state":0})";
  putAirportDump("EMPTY", empty);
  putTrafficDump("EMPTY", "{}");  // the lists are required
  ASSERT_TRUE(replayAirportDump("EMPTY", output_));
  EXPECT_EQ(readFile(output() / "Unknown.json"), "{}");
  EXPECT_FALSE(replayTrafficDump("EMPTY", output_));
  putTrafficDump("EMPTY", empty);
  ASSERT_TRUE(replayTrafficDump("EMPTY", output_));
  EXPECT_EQ(readFile(output() / "Unknown.traffic.json"), "{}");

  // With editor output: the copy of "{}" is written, the raw collection is not.
  output_.airportEditorOutput = true;
  // The folder for the editor copy has to exist beforehand; the assembly does not create it.
  fs::create_directories(editor() / "GeneratedAirports");
  ASSERT_TRUE(replayAirportDump("EMPTY", output_));
  EXPECT_EQ(readFile(editor() / "GeneratedAirports/Unknown.json"), "{}");
  EXPECT_FALSE(fs::exists(editor() / "DebugAirports/Unknown_raw.json"));
}

TEST_F(AirportFilesTest, IdentifiersThatAreNotPlainCodesAreRefusedBeforeAnyFileIsTouched) {
  LogCapture log;
  // A dump that a path-changing identifier would reach.
  putAirportDump("KCRV", readFile(kData / "KCRV_raw.json"));
  writeFile(root_ / "work/x_raw.json", readFile(kData / "KCRV_raw.json"));
  // Covers an empty code, path parts, a blank, a line break, a letter outside ASCII, a NUL and a
  // code that is too long. The NUL case passes its length of 6 because a plain literal would end
  // after KCRV.
  const std::string refused[] = {"",
                                 "..",
                                 "../../work/x",
                                 "KCRV/../KCRV",
                                 "KC RV",
                                 "KCRV\n[info] forged line",
                                 "K\xC4\x8CRV",
                                 std::string("KCRV\0x", 6),
                                 "ABCDEFGHIJKLMNOPQ",
                                 "/tmp/KCRV"};
  for (const std::string& icao : refused) {
    auto a = replayAirportDump(icao, output_);
    ASSERT_FALSE(a) << icao;
    EXPECT_NE(a.error().find("Refused"), std::string::npos) << a.error();
    EXPECT_FALSE(replayTrafficDump(icao, output_)) << icao;
  }
  // Even the output folder is missing, so the refusal comes before the step that creates it.
  EXPECT_FALSE(fs::exists(output()));
  // The line break in the identifier is logged as a backslash and an n, so the text behind it
  // cannot pass for a log entry of its own.
  EXPECT_TRUE(log.contains("warning Refused to replay the dump of airport \"KCRV\\n[info] forged line\""));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;

  EXPECT_TRUE(isPlainAirportCode("K-C_1"));
  // Sixteen characters is the longest code accepted; the next check has seventeen.
  EXPECT_TRUE(isPlainAirportCode("ABCDEFGHIJKLMNOP"));
  EXPECT_FALSE(isPlainAirportCode("ABCDEFGHIJKLMNOPQ"));
}

TEST_F(AirportFilesTest, AnAirportIdentifierInsideTheDumpIsCheckedToo) {
  LogCapture log;
  std::string dump = readFile(kData / "KCRV_raw.json");
  // Replaces the first quoted KCRV; the length 6 covers the four letters and both quotes.
  dump.replace(dump.find("\"KCRV\""), 6, "\"../../../escape\"");
  putAirportDump("KCRV", dump);
  putTrafficDump("KCRV", dump);
  // Taken after the dumps are in place and over the whole tree, so a file written outside the
  // output folder would be noticed too.
  const auto before = filesUnder(root_);
  EXPECT_FALSE(replayAirportDump("KCRV", output_));
  EXPECT_FALSE(replayTrafficDump("KCRV", output_));
  EXPECT_EQ(filesUnder(root_), before);
  EXPECT_TRUE(log.contains("Refused to write the files of airport \"../../../escape\""));
}

TEST_F(AirportFilesTest, BadDumpsAreReportedAndWriteNothing) {
  LogCapture log;
  // In order: JSON that is cut off, valid JSON that is not an object, a number where the
  // identifier must be text, and a file without any bytes.
  const std::pair<const char*, std::string> dumps[] = {
      {"TRUNC", R"({"airport":null,"runways":[)"},
      {"ARRAY", "[1,2,3]"},
      {"SHAPE", R"({"airport":{"icao":7}})"},
      {"EMPTYFILE", ""},
  };
  for (const auto& [icao, text] : dumps) {
    putAirportDump(icao, text);
    auto r = replayAirportDump(icao, output_);
    ASSERT_FALSE(r) << icao;
    EXPECT_NE(r.error().find(std::string("Unable to replay airport ") + icao), std::string::npos)
        << r.error();
  }
  auto missing = replayAirportDump("NOSUCH", output_);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("NOSUCH_raw.json"), std::string::npos) << missing.error();
  // The dump's name exists here but belongs to a folder, so looking for the name is not enough to
  // make the replay succeed.
  fs::create_directories(editor() / "DebugAirports/DIR_raw.json");
  EXPECT_FALSE(replayAirportDump("DIR", output_));
  EXPECT_FALSE(replayTrafficDump("NOSUCH", output_));
  EXPECT_FALSE(fs::exists(output()));
  EXPECT_TRUE(log.contains("warning Unable to replay airport SHAPE"));
}

TEST_F(AirportFilesTest, OutputFailuresAreLoggedAndLeaveNoFile) {
  LogCapture log;
  putAirportDump("KCRV", readFile(kData / "KCRV_raw.json"));

  // A default AirportOutput has no output location, so the replay fails even though the dump is
  // good.
  auto unset = replayAirportDump("KCRV", AirportOutput{});
  ASSERT_FALSE(unset);
  EXPECT_EQ(unset.error(), "Unable to create output location for generated airports, cannot continue");
  EXPECT_TRUE(log.contains("error Unable to create output location for generated airports, cannot continue"));

  // A plain file stands where the profile folder would be, so no folder can be created below it.
  // The reason at the end of the message is not compared.
  writeFile(root_ / "plainfile", "x");
  auto folder = replayAirportDump("KCRV", AirportOutput::inDataFolder(dataFolder(root_ / "plainfile")));
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().rfind("Unable to create required directory for generated airports: reason: ", 0),
            0U)
      << folder.error();

  fs::create_directories(output() / "KCRV.json");  // the file's name is taken by a folder
  auto file = replayAirportDump("KCRV", output_);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(),
            "Unable to find path for " + (output() / "KCRV.json").string() + ", cannot continue");
  EXPECT_TRUE(log.contains("error Unable to find path for "));
  // filesUnder leaves out folders, so the KCRV.json folder does not count, while a leftover
  // temporary file would.
  EXPECT_EQ(filesUnder(output()), std::vector<fs::path>{});  // no temporary file left behind
}

TEST_F(AirportFilesTest, EditorOutputWritesTheRawCollectionAndACopy) {
  output_.airportEditorOutput = true;
  const std::string dump = readFile(kData / "KCRV_raw.json");
  putAirportDump("KCRV", dump);

  // Without the editor's generated folder the assembly stops before the generated file.
  LogCapture log;
  // The editor copy is written before the generated file, so its failure keeps the generated file
  // from appearing.
  EXPECT_FALSE(replayAirportDump("KCRV", output_));
  EXPECT_TRUE(log.contains(
      "error Unable to write the editor copy ../Editor/StreamingAirports/GeneratedAirports/KCRV.json"));
  EXPECT_FALSE(fs::exists(output() / "KCRV.json"));

  fs::create_directories(editor() / "GeneratedAirports");
  ASSERT_TRUE(replayAirportDump("KCRV", output_));
  const std::string generated = readFile(output() / "KCRV.json");
  EXPECT_EQ(readFile(editor() / "GeneratedAirports/KCRV.json"), generated);
  // The raw copy is rewritten in the compact collector form, with the same content.
  const std::string raw = readFile(editor() / "DebugAirports/KCRV_raw.json");
  auto again = readCollectorJson(raw);
  auto original = readCollectorJson(dump);
  ASSERT_TRUE(again);
  ASSERT_TRUE(original);
  // The layout of the two texts differs, so the parsed collections are compared.
  EXPECT_EQ(again.value(), original.value());
  EXPECT_EQ(raw.find('\n'), std::string::npos);
  EXPECT_EQ(keysOf(parseOrdered(raw)).size(), 12U);

  output_.trafficEditorOutput = true;
  fs::create_directories(editor() / "GeneratedTrafficAirports");
  putTrafficDump("KCRV", dump);
  ASSERT_TRUE(replayTrafficDump("KCRV", output_));
  EXPECT_EQ(readFile(editor() / "GeneratedTrafficAirports/KCRV.traffic.json"),
            readFile(output() / "KCRV.traffic.json"));
  // Seven of the twelve collection keys remain, although the dump that was replayed held all of
  // them. Gates, taxi paths, taxi names, taxi points and pavment_state are dropped.
  EXPECT_EQ(keysOf(parseOrdered(readFile(editor() / "DebugTrafficAirports/KCRV.traffic_raw.json"))),
            (Keys{"airport", "runways", "approaches", "sids", "stars", "frequencies", "starts"}));
}

TEST_F(AirportFilesTest, AirportAndTrafficAssembliesWriteTheirOwnFiles) {
  JSONCollector c = testing::syntheticAirport(64);
  // The traffic assembly works on a reduced collection and, like the airport assembly, returns the
  // path of the file it wrote.
  auto traffic = assembleAndWriteTraffic(reduceCollection(c), output_);
  ASSERT_TRUE(traffic) << traffic.error();
  EXPECT_EQ(traffic.value(), output() / "KSYN.traffic.json");
  const auto t = parseOrdered(readFile(traffic.value()));
  EXPECT_FALSE(t.contains("gates"));
  EXPECT_FALSE(t.contains("rawTaxiPoints"));

  auto full = assembleAndWriteAirport(c, output_);
  ASSERT_TRUE(full) << full.error();
  // The traffic file from the first step is still there, so the airport assembly adds its own file
  // and leaves the other alone.
  EXPECT_EQ(filesUnder(output()), (std::vector<fs::path>{"KSYN.json", "KSYN.traffic.json"}));
  EXPECT_EQ(parseOrdered(readFile(full.value()))["gates"].size(), c.gates.size());
}

TEST_F(AirportFilesTest, ConcurrentAssembliesOfOneAirportNeverInterleave) {
  output_.airportEditorOutput = true;
  fs::create_directories(editor() / "GeneratedAirports");
  fs::create_directories(editor() / "DebugAirports");
  const JSONCollector c = testing::syntheticAirport(600);
  // Built once before the threads start, as the reference for what a single undisturbed assembly
  // produces.
  const std::string expectedShape = normaliseGuids(buildAirportJson(c));
  // Two threads with four runs each make eight assemblies that write to the same generated file,
  // editor copy and raw file.
  auto work = [&] {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(assembleAndWriteAirport(c, output_));
  };
  std::thread a(work);
  std::thread b(work);
  a.join();
  b.join();
  const std::string generated = readFile(output() / "KSYN.json");
  // GUIDs differ between assemblies, so they are normalised here. The editor copy is compared as
  // raw text, where GUIDs from another run would show.
  EXPECT_EQ(normaliseGuids(generated), expectedShape);
  // The editor copy comes from the same assembly as the generated file.
  EXPECT_EQ(readFile(editor() / "GeneratedAirports/KSYN.json"), generated);
  // No temporary file remains after the eight runs.
  EXPECT_EQ(filesUnder(output()), (std::vector<fs::path>{"KSYN.json"}));
}

}  // namespace
}  // namespace aerohub
