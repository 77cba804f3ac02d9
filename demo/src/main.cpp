// corvane-demo: a small client of the whole system for a new user to watch. It polls the bridge for
// the user's aircraft, has it harvest an airport and draws that airport, injects an AI aircraft
// through the traffic library and asks the bridge about it, and speaks a controller's sentence into a
// WAV file through the speech library.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <CLI/CLI.hpp>

#include "airport_model.h"
#include "airport_view.h"
#include "bridge_link.h"
#include "built_in_voices.h"
#include "console.h"
#include "readouts.h"
#include "skyherd.h"
#include "talvox.h"
#include "wav_info.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace demo;

namespace {

// Sleeps in short slices so that a stop request cuts the wait short.
void pause(std::chrono::milliseconds total) {
  const auto deadline = Clock::now() + total;
  while (!stopRequested() && Clock::now() < deadline) std::this_thread::sleep_for(std::min(total, 50ms));
}

struct Options {
  std::uint16_t port = 0;
  fs::path profile;
  fs::path out = ".";
  std::string airport = "KCVR";
  std::string aircraftTitle = "Corvane Jet 320";
  int seconds = 8;
};

// Options, or the status to end with (0 after --help, 2 for a command line that does not parse).
std::variant<Options, int> parseOptions(int argc, char** argv) {
  Options options;
  if (const char* profile = std::getenv("USERPROFILE")) options.profile = profile;
  std::string sim;
  bool quick = false;
  CLI::App app{"Shows the bridge, the traffic library and the speech library at work, step by step.",
               "corvane-demo"};
  app.footer("Ends with 0 when every step worked, 1 when one failed, 130 when interrupted.");
  app.add_option("--port", options.port, "The bridge's WebSocket port (its sim_port)")
      ->required()
      ->check(CLI::Range(1, 65535));
  app.add_option("--profile", options.profile,
                 "The per-user folder the bridge writes under (default: $USERPROFILE)");
  app.add_option("--out", options.out, "Where the airport picture and the WAV file go")
      ->capture_default_str();
  app.add_option("--sim", sim,
                 "The simulator as HOST:PORT, for the traffic library (default: $SIMCONNECT_HOST)");
  // The code becomes a file name under the per-user folder.
  app.add_option("--airport", options.airport,
                 "The airport to harvest: an ICAO code of capital letters and digits")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](const std::string& code) {
            const bool plain =
                !code.empty() && code.size() <= 8 && std::all_of(code.begin(), code.end(), [](char c) {
                  return std::isupper(static_cast<unsigned char>(c)) ||
                         std::isdigit(static_cast<unsigned char>(c));
                });
            return plain ? std::string() : "takes an ICAO code of capital letters and digits";
          },
          "ICAO"));
  app.add_option("--aircraft", options.aircraftTitle, "The AI aircraft to inject")->capture_default_str();
  app.add_option("--seconds", options.seconds, "How long to watch the user's aircraft")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  app.add_flag("--short", quick, "Watch for 3 seconds (for tests)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }
  if (quick) options.seconds = 3;
  if (!sim.empty()) setEnvironment("SIMCONNECT_HOST", sim);
  if (options.profile.empty()) {
    std::fprintf(stderr, "corvane-demo: no per-user folder: set USERPROFILE or give --profile\n");
    return 2;
  }
  return options;
}

std::string titleCase(const std::string& text) {
  std::string out = text;
  bool start = true;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    start = !std::isalpha(u);
  }
  return out;
}

class Terminal {
 public:
  Terminal() : tty_(stdoutIsTerminal()) {}
  void heading(int step, const std::string& text) {
    std::printf(tty_ ? "\n\033[1m== %d. %s\033[0m\n" : "\n== %d. %s\n", step, text.c_str());
    std::fflush(stdout);
    shown_ = 0;
  }
  void line(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  }
  // A block that replaces the previous one in place on a terminal, and follows it elsewhere.
  void refresh(const std::vector<std::string>& lines) {
    if (tty_ && shown_ > 0) std::printf("\033[%zuA", shown_);
    for (const std::string& l : lines) std::printf(tty_ ? "\033[2K%s\n" : "%s\n", l.c_str());
    std::fflush(stdout);
    shown_ = tty_ ? lines.size() : 0;
  }
  [[nodiscard]] bool tty() const { return tty_; }
  void error(const std::string& text) {
    std::fprintf(stderr, tty_ ? "\033[31merror:\033[0m %s\n" : "error: %s\n", text.c_str());
  }

 private:
  bool tty_;
  std::size_t shown_ = 0;
};

class Demo {
 public:
  explicit Demo(Options options) : options_(std::move(options)), bridge_(stopRequested) {}

  int run() {
    const bool ok = connect() && watchOwnAircraft() && harvestAirport() && drawAirportView() &&
                    injectAndAskBridge() && speak();
    cleanUp();
    if (stopRequested()) {
      term_.line(std::string("\nstopped by ") + stopName() + "; connections closed" +
                 (removedAircraft_ ? ", injected aircraft removed" : ""));
      return 130;
    }
    if (!ok) return 1;
    term_.line("\nAll steps done.");
    if (!svgPath_.empty()) term_.line("  airport picture  " + svgPath_.string());
    if (!wavPath_.empty()) term_.line("  spoken sentence  " + wavPath_.string());
    return 0;
  }

 private:
  bool fail(const std::string& why) {
    if (!stopRequested()) term_.error(why);
    return false;
  }

  bool connect() {
    const char* host = std::getenv("SIMCONNECT_HOST");
    term_.line("corvane-demo: bridge 127.0.0.1:" + std::to_string(options_.port) + ", simulator " +
               (host != nullptr ? host : "127.0.0.1:50301 (default)") + ", per-user folder " +
               options_.profile.string());
    if (const std::string error = bridge_.connect(options_.port, 5s); !error.empty()) {
      return fail("the bridge is not there: " + error + " (is aerohub running with this sim_port?)");
    }
    if (auto pong = bridge_.request("ping", 5s); !pong || *pong != "pong") {
      return fail("the bridge did not answer \"ping\"" +
                  (pong ? " (it said \"" + *pong + "\")" : std::string()));
    }
    if (openSimConnect() != SKYHERD_OK) {
      return fail(std::string("the traffic library found no simulator at ") +
                  (host != nullptr ? host : "127.0.0.1:50301") + " (set SIMCONNECT_HOST or --sim)");
    }
    simOpen_ = true;
    return !stopRequested();
  }

  // Answers reach the library's caches only while it dispatches.
  template <typename Done>
  bool pumpUntil(Done done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!stopRequested() && Clock::now() < deadline) {
      if (done()) return true;
      if (getNextDispatch() == SKYHERD_NO_MESSAGE) std::this_thread::sleep_for(10ms);
    }
    return done();
  }

  std::string atcId() {
    getAircraftIdentity();
    AircraftIdentity identity{};
    pumpUntil(
        [&] {
          identity = getAircraftIdentity();
          return identity.atc_id[0] != '\0';
        },
        3s);
    return {identity.atc_id, strnlen(identity.atc_id, sizeof identity.atc_id)};
  }

  bool watchOwnAircraft() {
    term_.heading(1, "the user's aircraft, as the bridge samples it once a second (\"GetData\")");
    atcId_ = atcId();
    // The bridge has nothing until the simulator's first sample.
    std::optional<nlohmann::json> sample;
    const auto firstDeadline = Clock::now() + 15s;
    while (!stopRequested() && Clock::now() < firstDeadline) {
      const auto reply = bridge_.request("GetData", 5s);
      if (!reply) return fail("\"GetData\": " + bridge_.lastError());
      if (*reply != "No Data") break;
      pause(250ms);
    }
    for (int i = 0; i < options_.seconds && !stopRequested(); ++i) {
      const auto started = Clock::now();
      const auto reply = bridge_.request("GetData", 5s);
      if (!reply) return fail("\"GetData\": " + bridge_.lastError());
      auto message = nlohmann::json::parse(*reply, nullptr, false);
      if (!message.is_object() || message.value("response", "") != "OwnselfData" ||
          !message.contains("payload")) {
        return fail("the bridge has no aircraft data (it answered \"" + reply->substr(0, 60) +
                    "\"): is it connected to the simulator?");
      }
      sample = message["payload"];
      const std::string counter =
          "  sample " + std::to_string(i + 1) + " of " + std::to_string(options_.seconds);
      if (term_.tty() || i == 0) {
        std::vector<std::string> lines = ownAircraftLines(*sample, atcId_);
        lines.insert(lines.begin(), counter);
        term_.refresh(lines);
      } else {
        // A log gets one line per later sample instead of the refreshed block.
        term_.line(counter + ": " + ownAircraftLine(*sample));
      }
      if (i + 1 < options_.seconds)
        pause(std::chrono::duration_cast<std::chrono::milliseconds>(1s - (Clock::now() - started)));
    }
    if (sample) ownOnGround_ = sample->value("sim_on_ground", false);
    return !stopRequested() && sample.has_value();
  }

  bool harvestAirport() {
    term_.heading(2, "an airport harvested by the bridge (\"LoadFacilitiesData:" + options_.airport + "\")");
    // A ready message left over from an earlier request must not be taken for this one.
    if (!bridge_.request("GetFacilitiesData", 5s))
      return fail("\"GetFacilitiesData\": " + bridge_.lastError());
    const auto started = Clock::now();
    if (!bridge_.send("LoadFacilitiesData:" + options_.airport)) return fail(bridge_.lastError());
    bool ready = false;
    while (!stopRequested() && Clock::now() - started < 60s) {
      const auto reply = bridge_.request("GetFacilitiesData", 5s);
      if (!reply) return fail("\"GetFacilitiesData\": " + bridge_.lastError());
      if (*reply == "FacilitiesDataReady") {
        ready = true;
        break;
      }
      pause(200ms);
    }
    if (stopRequested()) return false;
    if (!ready) {
      return fail("no \"FacilitiesDataReady\" within 60 s: does the simulator know " + options_.airport +
                  "? (see the bridge's corvane.log)");
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    airportFile_ = options_.profile / "AppData" / "LocalLow" / "Halvern" / "Corvane" / "GeneratedAirports" /
                   (options_.airport + ".json");
    std::ifstream in(airportFile_, std::ios::binary);
    if (!in)
      return fail("the bridge reported the airport ready, but " + airportFile_.string() + " cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    airportText_ = text.str();
    auto airport = readAirportText(airportText_);
    if (!airport.value) return fail(airportFile_.string() + ": " + airport.error);
    airport_ = std::move(*airport.value);
    term_.line("  \"FacilitiesDataReady\" after " + std::to_string(ms) + " ms; generated file " +
               airportFile_.string() + " (" + std::to_string(airportText_.size()) + " bytes)");
    for (const std::string& line : airportSummaryLines(*airport_)) term_.line(line);
    if (airport_->skippedItems > 0 || airport_->danglingConnections > 0) {
      term_.line("  (" + std::to_string(airport_->skippedItems) + " items without a position, " +
                 std::to_string(airport_->danglingConnections) + " taxi connections to unknown nodes)");
    }
    return true;
  }

  bool drawAirportView() {
    term_.heading(3, "the airport drawn from the generated file");
    const auto svg = drawAirport(*airport_);
    if (!svg.value) return fail("cannot draw " + airportFile_.string() + ": " + svg.error);
    std::error_code ec;
    fs::create_directories(options_.out, ec);
    svgPath_ = fs::absolute(options_.out / (options_.airport + ".svg"), ec);
    std::ofstream out(svgPath_, std::ios::binary | std::ios::trunc);
    out << *svg.value;
    out.close();
    if (!out) return fail("cannot write " + svgPath_.string());
    term_.line("  " + svgPath_.string() + " (" + std::to_string(svg.value->size()) +
               " bytes; open it in a web browser)");
    return !stopRequested();
  }

  bool injectAndAskBridge() {
    term_.heading(4,
                  "an AI aircraft injected through the traffic library, then asked about through the bridge");
    // On a three-mile final to the first runway, a thousand feet above the field.
    const Runway* runway = airport_->runways.empty() ? nullptr : &airport_->runways.front();
    LocalPoint spot{0, 0};
    double heading = 0;
    if (runway != nullptr) {
      const double b = runway->bearingDegrees * 3.14159265358979323846 / 180.0;
      const LocalPoint t = runway->threshold();
      spot = {t.x - std::sin(b) * 5556.0, t.y - std::cos(b) * 5556.0};
      heading = runway->bearingDegrees;
    }
    const auto [latitude, longitude] = fromLocal(spot, airport_->latitude, airport_->longitude);
    const double altitude = airport_->elevationFeet + 1000.0;
    if (injectAircraft(kInjectRequestId, options_.aircraftTitle.c_str(), "N77DM", altitude, latitude,
                       longitude, heading, 0, 0, 140, 0) != SKYHERD_OK) {
      return fail("injectAircraft was not sent (is the title \"" + options_.aircraftTitle + "\" too long?)");
    }
    term_.line("  injectAircraft(\"" + options_.aircraftTitle + "\", N77DM) at " +
               formatPosition(latitude, longitude) + ", " + std::to_string(static_cast<int>(altitude)) +
               " ft, heading " + std::to_string(static_cast<int>(heading)));
    injectSent_ = true;
    if (!pumpUntil([&] { return (objectId_ = getRegisteredObjectId(kInjectRequestId)) != 0; }, 10s)) {
      return fail("the simulator assigned no object id within 10 s (does it know \"" +
                  options_.aircraftTitle + "\"?)");
    }
    term_.line("  the simulator assigned object id " + std::to_string(objectId_));
    const std::string id = std::to_string(objectId_);
    if (!bridge_.send("RequestAIInfoData:" + id)) return fail(bridge_.lastError());
    const auto push = bridge_.takePush(
        [&](const std::string& text) {
          const auto json = nlohmann::json::parse(text, nullptr, false);
          return json.is_object() && json.value("response", "") == "AiCraftData" &&
                 json.value("object_id", 0LL) == objectId_;
        },
        10s);
    if (!push) {
      return fail("no \"AiCraftData\" push for object " + id + " within 10 s" +
                  (bridge_.open() ? "" : ": " + bridge_.lastError()));
    }
    term_.line("  \"RequestAIInfoData:" + id + "\" answered by the push:");
    for (const std::string& line : aiAircraftLines(nlohmann::json::parse(*push))) term_.line(line);
    return !stopRequested();
  }

  bool speak() {
    term_.heading(5, "a controller's sentence spoken through the speech library");
    std::string tower = airport_->name.empty() ? airport_->icao : titleCase(airport_->name);
    for (const Frequency& f : airport_->frequencies) {
      if (f.type == "TOWER" && !f.name.empty()) tower = titleCase(f.name);
    }
    std::string written = (atcId_.empty() ? std::string("Aircraft") : atcId_) + ", " + tower;
    if (!airport_->runways.empty()) {
      written += ", runway " + airport_->runways.front().identifier +
                 (ownOnGround_ ? ", cleared for takeoff." : ", cleared to land.");
    } else {
      written += ", radar contact.";
    }
    // The library says the callsign, runway and numbers as a controller does; the first call gives
    // the length.
    char probe[1];
    const int32_t length = Talvox_SpeakableAtcText(written.c_str(), TALVOX_ATC_FAA, probe, 1);
    std::string sentence(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length < 0 || Talvox_SpeakableAtcText(written.c_str(), TALVOX_ATC_FAA, sentence.data(),
                                              static_cast<int32_t>(sentence.size())) != length) {
      return fail("the speech library could not put the sentence in words (code " + std::to_string(length) +
                  ")");
    }
    sentence.resize(static_cast<std::size_t>(length));
    term_.line("  \"" + written + "\"");
    term_.line("  said as \"" + sentence + "\"");
    std::error_code ec;
    wavPath_ = fs::absolute(options_.out / "atc-sentence.wav", ec);
    if (const int32_t code = Talvox_InitPhonemizerFromResource(1003, 1004); code != TALVOX_OK) {
      return fail("the speech library could not load its lexicon and voice configuration (code " +
                  std::to_string(code) + ")");
    }
    // The American voice, with its configuration's own inference defaults.
    const BuiltInVoice& american = kBuiltInVoices[0];
    term_.line(std::string("  voice ") + std::to_string(american.model) + ": " + american.name);
    const uint64_t voice = Talvox_LoadEmbeddedModel(american.model, 22050);
    if (voice == 0) {
      Talvox_Shutdown();
      return fail("the speech library could not load its voice model");
    }
    // The library takes paths in UTF-8 on every platform.
    const std::u8string path8 = wavPath_.u8string();
    const std::string path(path8.begin(), path8.end());
    const auto started = Clock::now();
    const int32_t code = Talvox_TextToFile(voice, sentence.c_str(), 0, american.noiseScale,
                                           american.lengthScale, american.noiseW, path.c_str());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    Talvox_Shutdown();
    if (code != TALVOX_OK) return fail("synthesis failed with code " + std::to_string(code));
    const auto wav = readWavInfo(wavPath_);
    if (!wav.value) return fail(wav.error);
    char figures[160];
    std::snprintf(figures, sizeof figures, "%.2f s of %u Hz %u-bit mono audio, made in %lld ms",
                  wav.value->seconds(), wav.value->sampleRate,
                  static_cast<unsigned>(wav.value->bitsPerSample), static_cast<long long>(ms));
    term_.line("  " + wavPath_.string() + ": " + figures);
    return !stopRequested();
  }

  void cleanUp() {
    // Stopped between the injection and its answer: the id is still on its way, and the aircraft is
    // ours to remove all the same.
    if (injectSent_ && objectId_ == 0) {
      const auto deadline = Clock::now() + 3s;
      while (Clock::now() < deadline && (objectId_ = getRegisteredObjectId(kInjectRequestId)) == 0) {
        if (getNextDispatch() == SKYHERD_NO_MESSAGE) std::this_thread::sleep_for(10ms);
      }
    }
    injectSent_ = false;
    if (objectId_ != 0) {
      const bool removed = removeAircraft(objectId_) == SKYHERD_OK;
      removedAircraft_ = removed;
      term_.line("\nremoveAircraft(" + std::to_string(objectId_) + "): " + (removed ? "sent" : "not sent"));
      // Let the removal reach the simulator before the connection closes.
      for (int i = 0; i < 5; ++i) getNextDispatch();
      objectId_ = 0;
    }
    if (simOpen_) closeSimConnect();
    simOpen_ = false;
    bridge_.close();
  }

  Options options_;
  Terminal term_;
  demo::BridgeLink bridge_;
  bool simOpen_ = false;
  std::string atcId_;
  bool ownOnGround_ = true;
  fs::path airportFile_;
  std::string airportText_;
  std::optional<demo::Airport> airport_;
  fs::path svgPath_;
  fs::path wavPath_;
  static constexpr int kInjectRequestId = 1;
  bool injectSent_ = false;
  int32_t objectId_ = 0;
  bool removedAircraft_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  installStopHandlers();
  try {
    auto parsed = parseOptions(argc, argv);
    if (auto* status = std::get_if<int>(&parsed)) return *status;
    return Demo(std::move(std::get<Options>(parsed))).run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-demo: %s\n", e.what());
    return 1;
  }
}
