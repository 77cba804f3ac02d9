// corvane-demo: a small client of the whole system for a new user to watch. It polls the bridge for
// the user's aircraft, has it harvest an airport and draws that airport, injects an AI aircraft
// through the traffic library and asks the bridge about it, and speaks a controller's sentence into a
// WAV file through the speech library, clean and over the radio. The steps are here; the command line
// is options.h, the output terminal.h.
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
#include <utility>
#include <variant>
#include <vector>

#include "airport_model.h"
#include "airport_view.h"
#include "bridge_link.h"
#include "built_in_voices.h"
#include "console.h"
#include "options.h"
#include "readouts.h"
#include "skyherd.h"
#include "talvox.h"
#include "terminal.h"
#include "wav_info.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace demo;

namespace {

// Sleeps in short slices so that a stop request cuts the wait short.
void pause(std::chrono::milliseconds total) {
  // A zero or negative total puts the deadline at or before now, so the loop ends without
  // sleeping. Slices are 50 ms at most, which is about how long a stop request can go unnoticed
  // here.
  const auto deadline = Clock::now() + total;
  while (!stopRequested() && Clock::now() < deadline) std::this_thread::sleep_for(std::min(total, 50ms));
}

// Capitalises the first letter after anything that is not a letter and lowers the rest, so
// "KENNEDY TOWER" becomes "Kennedy Tower". The casts to unsigned char are needed because the
// cctype functions are undefined for negative char values.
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

// Carries out the five numbered steps against one bridge connection and one simulator connection.
// Each step leaves results in the fields for later ones: the callsign and ground state from step 1
// and the airport from step 2 shape the injection and the spoken sentence. The order in run() is
// therefore a precondition of the steps.
class Demo {
 public:
  explicit Demo(Options options) : options_(std::move(options)), bridge_(stopRequested) {}

  // The && chain stops at the first step that returns false, and cleanUp() follows either way, so
  // an injected aircraft is also removed after a failed step.
  int run() {
    const bool ok = connect() && watchOwnAircraft() && harvestAirport() && drawAirportView() &&
                    injectAndAskBridge() && speak();
    cleanUp();
    // Checked before ok, because a stop makes the interrupted step return false too and would
    // otherwise count as a failure. 130 is the shell convention for a program ended by SIGINT (128
    // + 2).
    if (stopRequested()) {
      term_.line(std::string("\nstopped by ") + stopName() + "; connections closed" +
                 (removedAircraft_ ? ", injected aircraft removed" : ""));
      return 130;
    }
    if (!ok) return 1;
    term_.line("\nAll steps done.");
    if (!svgPath_.empty()) term_.line("  airport picture  " + svgPath_.string());
    if (!wavPath_.empty()) term_.line("  spoken sentence  " + wavPath_.string());
    if (!radioWavPath_.empty()) term_.line("  over the radio   " + radioWavPath_.string());
    return 0;
  }

 private:
  // Returns false so that a step can report and leave in one statement. After a stop request the
  // message is dropped: waits that were cut short look like failures, and run() prints its own
  // closing line.
  bool fail(const std::string& why) {
    if (!stopRequested()) term_.error(why);
    return false;
  }

  bool connect() {
    // parseOptions has already copied --sim into this variable, so the value shown covers both
    // ways of naming the simulator.
    const char* host = std::getenv("SIMCONNECT_HOST");
    term_.line("corvane-demo: bridge 127.0.0.1:" + std::to_string(options_.port) + ", simulator " +
               (host != nullptr ? host : "127.0.0.1:50301 (default)") + ", per-user folder " +
               options_.profile.string());
    if (const std::string error = bridge_.connect(options_.port, 5s); !error.empty()) {
      return fail("the bridge is not there: " + error + " (is aerohub running with this sim_port?)");
    }
    // Opening the socket shows only that something listens on the port; the "pong" reply shows
    // that it speaks the bridge's protocol.
    if (auto pong = bridge_.request("ping", 5s); !pong || *pong != "pong") {
      return fail("the bridge did not answer \"ping\"" +
                  (pong ? " (it said \"" + *pong + "\")" : std::string()));
    }
    if (openSimConnect() != SKYHERD_OK) {
      return fail(std::string("the traffic library found no simulator at ") +
                  (host != nullptr ? host : "127.0.0.1:50301") + " (set SIMCONNECT_HOST or --sim)");
    }
    // Set only after a successful open, so that cleanUp() closes the simulator connection only if
    // there is one.
    simOpen_ = true;
    return !stopRequested();
  }

  // Answers reach the library's caches only while it dispatches.
  template <typename Done>
  bool pumpUntil(Done done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // done() is tested before each dispatch, so an answer already in the cache costs no wait. The
    // sleep comes only when no message is waiting, which lets a backlog drain at full speed.
    while (!stopRequested() && Clock::now() < deadline) {
      if (done()) return true;
      if (getNextDispatch() == SKYHERD_NO_MESSAGE) std::this_thread::sleep_for(10ms);
    }
    // One last test, since the final dispatch may have brought the answer just as the time ran out
    // or a stop came in.
    return done();
  }

  // Returns the callsign of the user's aircraft, or an empty text if none arrives within 3 s. That
  // is not treated as an error: speak() then says "Aircraft" instead.
  std::string atcId() {
    getAircraftIdentity();
    AircraftIdentity identity{};
    pumpUntil(
        [&] {
          identity = getAircraftIdentity();
          return identity.atc_id[0] != '\0';
        },
        3s);
    // strnlen bounds the length by the array, so an identifier that fills it without a terminator
    // is not read past its end.
    return {identity.atc_id, strnlen(identity.atc_id, sizeof identity.atc_id)};
  }

  bool watchOwnAircraft() {
    term_.heading(1, "the user's aircraft, as the bridge samples it once a second (\"GetData\")");
    atcId_ = atcId();
    // The bridge has nothing until the simulator's first sample.
    std::optional<nlohmann::json> sample;
    const auto firstDeadline = Clock::now() + 15s;
    // If the bridge still says "No Data" after 15 s, the loop simply ends; the sampling below then
    // gets the same reply, finds that it is not JSON and fails with it quoted.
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
      // With exceptions turned off, text that does not parse gives a discarded value, for which
      // is_object() is false. Malformed replies thus take the same path as replies of another
      // kind.
      auto message = nlohmann::json::parse(*reply, nullptr, false);
      if (!message.is_object() || message.value("response", "") != "OwnselfData" ||
          !message.contains("payload")) {
        return fail("the bridge has no aircraft data (it answered \"" + reply->substr(0, 60) +
                    "\"): is it connected to the simulator?");
      }
      sample = message["payload"];
      const std::string counter =
          "  sample " + std::to_string(i + 1) + " of " + std::to_string(options_.seconds);
      // A log still gets the full block for the first sample.
      if (term_.tty() || i == 0) {
        std::vector<std::string> lines = ownAircraftLines(*sample, atcId_);
        lines.insert(lines.begin(), counter);
        term_.refresh(lines);
      } else {
        // A log gets one line per later sample instead of the refreshed block.
        term_.line(counter + ": " + ownAircraftLine(*sample));
      }
      // The time spent on the request and the output is taken off the second, so samples start
      // about 1 s apart: after 200 ms of work the pause is 800 ms. Work longer than a second gives
      // a negative pause, which returns at once. No wait follows the last sample.
      if (i + 1 < options_.seconds)
        pause(std::chrono::duration_cast<std::chrono::milliseconds>(1s - (Clock::now() - started)));
    }
    // The last sample decides; speak() uses it to choose between a takeoff and a landing
    // clearance.
    if (sample) ownOnGround_ = sample->value("sim_on_ground", false);
    return !stopRequested() && sample.has_value();
  }

  // Asks the bridge to generate the airport file, polls until it reports the file ready, then
  // reads that file from disk. The JSON does not travel over the socket, so the demo must see the
  // same per-user folder as the bridge.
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
    // Tested before ready, since a stop also leaves the polling loop with ready still false.
    if (stopRequested()) return false;
    if (!ready) {
      return fail("no \"FacilitiesDataReady\" within 60 s: does the simulator know " + options_.airport +
                  "? (see the bridge's corvane.log)");
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    // The folder must match the one the bridge writes to under the same profile. parseOptions
    // admits only capital letters and digits in the code, so KCVR gives KCVR.json directly in this
    // folder.
    airportFile_ = options_.profile / "AppData" / "LocalLow" / "Halvern" / "Corvane" / "GeneratedAirports" /
                   (options_.airport + ".json");
    // Binary mode keeps line ends untranslated, so the byte count printed below is that of the
    // file.
    std::ifstream in(airportFile_, std::ios::binary);
    if (!in)
      return fail("the bridge reported the airport ready, but " + airportFile_.string() + " cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    airportText_ = text.str();
    auto airport = readAirportText(airportText_);
    if (!airport.value) return fail(airportFile_.string() + ": " + airport.error);
    // From here on airport_ holds a value; the later steps dereference it without a check because
    // run() does not reach them unless this step succeeded.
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
    // The error code overload keeps a failure from throwing. If the folder could not be made,
    // opening the file fails and the check after close() reports it.
    fs::create_directories(options_.out, ec);
    svgPath_ = fs::absolute(options_.out / (options_.airport + ".svg"), ec);
    std::ofstream out(svgPath_, std::ios::binary | std::ios::trunc);
    out << *svg.value;
    // Closing flushes the buffer, and a failed flush sets the stream's fail state. Testing before
    // this could miss a full disk.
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
    // Without a runway the aircraft goes over the airport's reference point, heading north.
    LocalPoint spot{0, 0};
    double heading = 0;
    if (runway != nullptr) {
      const double b = runway->bearingDegrees * 3.14159265358979323846 / 180.0;
      const LocalPoint t = runway->threshold();
      // Goes back from the threshold against the landing direction by 5556 m, three nautical miles
      // of 1852 m. Bearings run clockwise from north, so sine gives the east part and cosine the
      // north part: for bearing 90 the spot lies 5556 m west of the threshold, with the aircraft
      // heading 90 towards it.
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
    // Set before the wait for the id, so that cleanUp() knows an aircraft may exist even if that
    // wait is cut short.
    injectSent_ = true;
    // The predicate stores the id as it tests it, with 0 meaning not yet assigned. Keeping it in
    // the field is what lets cleanUp() remove the aircraft whatever happens later.
    if (!pumpUntil([&] { return (objectId_ = getRegisteredObjectId(kInjectRequestId)) != 0; }, 10s)) {
      return fail("the simulator assigned no object id within 10 s (does it know \"" +
                  options_.aircraftTitle + "\"?)");
    }
    term_.line("  the simulator assigned object id " + std::to_string(objectId_));
    const std::string id = std::to_string(objectId_);
    if (!bridge_.send("RequestAIInfoData:" + id)) return fail(bridge_.lastError());
    // Pushes may concern other aircraft, so both the message type and the object id must match. A
    // push without an id counts as 0, which cannot equal objectId_ here.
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
    // This parse may throw on bad text, but the predicate above has already parsed the same text
    // successfully.
    for (const std::string& line : aiAircraftLines(nlohmann::json::parse(*push))) term_.line(line);
    return !stopRequested();
  }

  bool speak() {
    term_.heading(5, "a controller's sentence spoken through the speech library");
    // The airport's name is the fallback, and its code the fallback for that, left in capitals. In
    // the loop below the last named TOWER frequency wins.
    std::string tower = airport_->name.empty() ? airport_->icao : titleCase(airport_->name);
    for (const Frequency& f : airport_->frequencies) {
      if (f.type == "TOWER" && !f.name.empty()) tower = titleCase(f.name);
    }
    // With no callsign, no runway, no tower name and no airport name, KCVR would give "Aircraft,
    // KCVR, radar contact."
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
    // The returned length leaves out the terminating zero, hence the extra byte. A negative length
    // is an error code; the buffer then stays at one byte and the second call is not made.
    std::string sentence(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length < 0 || Talvox_SpeakableAtcText(written.c_str(), TALVOX_ATC_FAA, sentence.data(),
                                              static_cast<int32_t>(sentence.size())) != length) {
      return fail("the speech library could not put the sentence in words (code " + std::to_string(length) +
                  ")");
    }
    // Drops the terminator from the string's own length, so that it does not end up in the printed
    // line.
    sentence.resize(static_cast<std::size_t>(length));
    term_.line("  \"" + written + "\"");
    term_.line("  said as \"" + sentence + "\"");
    std::error_code ec;
    wavPath_ = fs::absolute(options_.out / "atc-sentence.wav", ec);
    radioWavPath_ = fs::absolute(options_.out / "atc-sentence-radio.wav", ec);
    // The American voice of the build's voice list, with its own lexicon, configuration and
    // inference defaults.
    const BuiltInVoice& american = kBuiltInVoices[0];
    if (const int32_t code = Talvox_InitPhonemizerFromResource(american.lexicon, american.config);
        code != TALVOX_OK) {
      return fail("the speech library could not load its lexicon and voice configuration (code " +
                  std::to_string(code) + ")");
    }
    term_.line(std::string("  voice ") + std::to_string(american.model) + ": " + american.name);
    const uint64_t voice = Talvox_LoadEmbeddedModel(american.model, 22050);
    if (voice == 0) {
      Talvox_Shutdown();
      return fail("the speech library could not load its voice model");
    }
    // The library takes paths in UTF-8 on every platform.
    auto utf8 = [](const fs::path& p) {
      // u8string() yields char8_t, while the library takes plain char, so the bytes are copied
      // over unchanged.
      const std::u8string path8 = p.u8string();
      return std::string(path8.begin(), path8.end());
    };
    const auto started = Clock::now();
    const int32_t code = Talvox_TextToFile(voice, sentence.c_str(), 0, american.noiseScale,
                                           american.lengthScale, american.noiseW, utf8(wavPath_).c_str());
    // Taken before the radio version is made, so the time printed covers the clean synthesis
    // alone.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    // The same sentence as a pilot hears it on the frequency: the library's radio defaults.
    const TalvoxRadioParams radio = Talvox_RadioDefaultParams();
    // If the clean synthesis failed, its code is carried over and the radio one is not tried.
    const int32_t radioCode =
        code != TALVOX_OK
            ? code
            : Talvox_TextToRadioFile(voice, sentence.c_str(), 0, american.noiseScale, american.lengthScale,
                                     american.noiseW, &radio, utf8(radioWavPath_).c_str());
    // Comes before both codes are checked, so the library is shut down whether or not synthesis
    // worked.
    Talvox_Shutdown();
    if (code != TALVOX_OK) return fail("synthesis failed with code " + std::to_string(code));
    if (radioCode != TALVOX_OK) return fail("radio synthesis failed with code " + std::to_string(radioCode));
    // Reads both files back from disk, so the figures come from what was written rather than from
    // what was requested.
    for (const auto& [path, what] : {std::pair{wavPath_, "clean"}, std::pair{radioWavPath_, "radio"}}) {
      const auto wav = readWavInfo(path);
      if (!wav.value) return fail(wav.error);
      char figures[200];
      std::snprintf(figures, sizeof figures, "%s, %.2f s of %u Hz %u-bit mono audio", what,
                    wav.value->seconds(), wav.value->sampleRate,
                    static_cast<unsigned>(wav.value->bitsPerSample));
      term_.line("  " + path.string() + ": " + figures);
    }
    term_.line("  the clean sentence made in " + std::to_string(ms) + " ms; the radio one band-limited to " +
               std::to_string(static_cast<int>(radio.low_cut_hz)) + " - " +
               std::to_string(static_cast<int>(radio.high_cut_hz)) +
               " Hz, compressed, with hiss and a squelch tail");
    return !stopRequested();
  }

  // Removes the aircraft before closing the simulator connection, which the removal needs. Run
  // after every outcome of the steps, so each part checks whether there is anything to undo.
  void cleanUp() {
    // Stopped between the injection and its answer: the id is still on its way, and the aircraft is
    // ours to remove all the same.
    if (injectSent_ && objectId_ == 0) {
      const auto deadline = Clock::now() + 3s;
      // pumpUntil() would be no use here, as it gives up at once after a stop request, which is
      // the very case this loop serves. It has its own limit of 3 s instead.
      while (Clock::now() < deadline && (objectId_ = getRegisteredObjectId(kInjectRequestId)) == 0) {
        if (getNextDispatch() == SKYHERD_NO_MESSAGE) std::this_thread::sleep_for(10ms);
      }
    }
    injectSent_ = false;
    if (objectId_ != 0) {
      const bool removed = removeAircraft(objectId_) == SKYHERD_OK;
      // Lets the closing line of run() mention the removal only if the request was sent.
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
  fs::path radioWavPath_;
  // Ties the injection to the later lookup of its object id; both calls must use the same number.
  static constexpr int kInjectRequestId = 1;
  bool injectSent_ = false;
  int32_t objectId_ = 0;
  bool removedAircraft_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Comes first, so that a Ctrl-C at any later point is turned into a clean stop.
  installStopHandlers();
  try {
    auto parsed = parseOptions(argc, argv);
    // An int means there is nothing to run: help was shown or the command line was refused, and
    // parseOptions has already printed what is needed.
    if (auto* status = std::get_if<int>(&parsed)) return *status;
    return Demo(std::move(std::get<Options>(parsed))).run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-demo: %s\n", e.what());
    return 1;
  }
}
