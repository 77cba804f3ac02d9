// The programs and libraries together, as the client application meets them: the simulator stand-in,
// the bridge over its WebSocket, and libSkyherd.so and libTalvox.so loaded by path.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "skyherd.h"
#include "support/harvest_helpers.h"
#include "support/sim_and_bridge.h"
#include "talvox.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::eventually;
using testing::SimAndBridge;
using testing::WsTestClient;

// A shared library loaded by path with its own symbols kept to itself, as a host application loads it.
class Library {
 public:
  // RTLD_NOW resolves undefined functions at load, so a missing one leaves a null handle here
  // instead of failing at a later call. Nothing is thrown: check loaded() before bind(), because
  // glibc takes a null handle in dlsym as a search of the whole process.
  explicit Library(const char* path) : handle_(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    // Pointers obtained from bind() are dead after this. The tests declare the library before its
    // pointers, so it is destroyed after them.
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  // A copy would close the same handle a second time.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool loaded() const { return handle_ != nullptr; }

  // F is a plain function type and the result a pointer to it. A missing symbol records a test
  // failure but still returns null, which must not be called.
  template <typename F>
  F* bind(const char* name) const {
    void* symbol = ::dlsym(handle_, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F*>(symbol);
  }

 private:
  void* handle_;
};
// Takes the type from the header and the name from the same token: BIND(skyherd, openSimConnect)
// looks up "openSimConnect" with the type of ::openSimConnect. decltype does not evaluate its
// operand, so the test needs no link to the library, but the exported names must be unmangled.
#define BIND(library, function) (library).bind<decltype(::function)>(#function)

// The next "AiCraftData" push among the texts the client receives, if one comes.
std::optional<json> nextAiPush(WsTestClient& client) {
  // Other texts are dropped, at most 20 in all, so a stream of unrelated messages cannot hold the
  // test for ever.
  for (int i = 0; i < 20; ++i) {
    const auto text = client.receive(5s);
    if (!text) return std::nullopt;
    // With exceptions off, a text that is not JSON, such as "pong", yields a discarded value. The
    // is_object() test must come before value(), which throws on anything but an object.
    const auto message = json::parse(*text, nullptr, false);
    if (message.is_object() && message.value("response", "") == "AiCraftData") return message;
  }
  return std::nullopt;
}

TEST(SystemEndToEnd, AircraftInjectedThroughSkyherdIsPushedToEveryClient) {
  SimAndBridge rig("traffic");  // also points this process's SIMCONNECT_HOST at the stand-in
  WsTestClient first;
  WsTestClient second;
  ASSERT_TRUE(first.connect(rig.wsPort()));
  ASSERT_TRUE(second.connect(rig.wsPort()));
  rig.firstSample(first);  // the collector is connected

  Library skyherd(SKYHERD_LIBRARY);
  ASSERT_TRUE(skyherd.loaded()) << ::dlerror();
  const auto open = BIND(skyherd, openSimConnect);
  const auto close = BIND(skyherd, closeSimConnect);
  const auto dispatch = BIND(skyherd, getNextDispatch);
  const auto inject = BIND(skyherd, injectAircraft);
  const auto objectIdOf = BIND(skyherd, getRegisteredObjectId);
  const auto remove = BIND(skyherd, removeAircraft);
  ASSERT_EQ(open(), 0);
  ASSERT_EQ(inject(7, "Corvane Jet 320", "N77E", 2500.0, 42.6201, -88.4402, 270.0, 0.0, 0.0, 180, 0), 0);
  std::int32_t objectId = 0;
  // The id becomes known through dispatched messages, so each poll pumps the queue before asking.
  // Zero or less counts as not yet registered.
  ASSERT_TRUE(eventually([&] {
    dispatch();
    objectId = objectIdOf(7);
    return objectId > 0;
  }));

  // Only the first client asks, yet both must get the push.
  first.send("RequestAIInfoData:" + std::to_string(objectId));
  for (WsTestClient* client : {&first, &second}) {
    const auto push = nextAiPush(*client);
    ASSERT_TRUE(push.has_value());
    EXPECT_EQ((*push)["object_id"], objectId);
    const auto& payload = (*push)["payload"];
    EXPECT_NEAR(payload["latitude"].get<double>(), 42.6201, 1e-6);
    EXPECT_NEAR(payload["longitude"].get<double>(), -88.4402, 1e-6);
    EXPECT_NEAR(payload["altitude"].get<double>(), 2500.0, 1.0);
  }

  // Removal goes by the simulator's object id, not by the 7 given at injection.
  EXPECT_EQ(remove(objectId), 0);
  EXPECT_EQ(close(), 0);
  first.send("ping");
  EXPECT_EQ(first.receive().value_or(""), "pong");
}

// What a controller would say about the harvested airport, spoken into a WAV file.
TEST(SystemEndToEnd, HarvestedAirportIsReplayedAndItsRunwaySpoken) {
  SimAndBridge rig("speech", true, {}, {"editor", "airport"});
  std::filesystem::create_directories(rig.home().root / "Editor" / "StreamingAirports" / "DebugAirports");
  std::filesystem::create_directories(rig.home().root / "Editor" / "StreamingAirports" / "GeneratedAirports");
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  client.send("LoadFacilitiesData:KCVR");
  ASSERT_TRUE(testing::pollUntilReady(client));
  const auto generated = rig.home().dataDir / "GeneratedAirports" / "KCVR.json";
  // The replay writes to this same path, so the harvest's text has to be read before the replay is
  // requested.
  const std::string harvest = testing::readFile(generated);
  const json airport = json::parse(harvest);
  ASSERT_FALSE(airport["runways"].empty());

  // The replay command rebuilds the same airport from the raw dump the harvest left.
  client.send("FacilitiesJson:KCVR");
  EXPECT_EQ(client.receive(10s).value_or(""), "JsonFacilityReady");
  const std::string replay = testing::readFile(generated);
  EXPECT_EQ(testing::withNumberedGuids(replay), testing::withNumberedGuids(harvest));

  const std::string runway = airport["runways"][0]["runwayIdentifier"].get<std::string>();
  ASSERT_FALSE(runway.empty());
  const std::string sentence = "Cedar Valley traffic, runway " + runway + ", cleared for takeoff.";

  Library talvox(TALVOX_LIBRARY);
  ASSERT_TRUE(talvox.loaded()) << ::dlerror();
  const auto init = BIND(talvox, Talvox_InitPhonemizerFromResource);
  const auto toIpa = BIND(talvox, Talvox_TextToIPA);
  const auto load = BIND(talvox, Talvox_LoadEmbeddedModel);
  const auto speak = BIND(talvox, Talvox_TextToFile);
  const auto shutdown = BIND(talvox, Talvox_Shutdown);
  // Lexicon 1003 and configuration 1004 are the pair that talvox_speak uses with model 1001,
  // loaded below.
  ASSERT_EQ(init(1003, 1004), TALVOX_OK);
  char ipa[1024] = {};
  EXPECT_GT(toIpa(sentence.c_str(), ipa, sizeof ipa), 10) << sentence;
  const std::uint64_t voice = load(1001, 22050);
  ASSERT_NE(voice, 0U);
  const auto wav = rig.home().root / "clearance.wav";
  ASSERT_EQ(speak(voice, sentence.c_str(), 0, 0.333F, 1.0F, 0.333F, wav.c_str()), TALVOX_OK) << sentence;
  shutdown();

  const std::string bytes = testing::readFile(wav);
  // A plain PCM WAV header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the data
  // chunk's heading. Being longer than that also keeps the fixed offsets below within the file.
  ASSERT_GT(bytes.size(), 44U);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint32_t dataSize = 0;
  // The fields are copied in host byte order, and WAV stores them little-endian, so these checks
  // assume a little-endian machine.
  std::memcpy(&channels, bytes.data() + 22, 2);
  std::memcpy(&rate, bytes.data() + 24, 4);
  std::memcpy(&dataSize, bytes.data() + 40, 4);
  EXPECT_EQ(channels, 1U);
  EXPECT_EQ(rate, 22050U);
  EXPECT_EQ(dataSize, bytes.size() - 44);
  // Mono samples of two bytes: 44100 data bytes at 22050 Hz make 1.0 second, so the limit below
  // asks for more than 22050 bytes.
  const double seconds = dataSize / 2.0 / rate;
  EXPECT_GT(seconds, 0.5) << "a whole sentence";
  bool sound = false;
  // Testing at + 1 keeps the two-byte copy inside the buffer even if the length is odd. The loop
  // stops at the first loud sample.
  for (std::size_t at = 44; at + 1 < bytes.size() && !sound; at += 2) {
    std::int16_t sample = 0;
    std::memcpy(&sample, bytes.data() + at, 2);
    // The sample is promoted to int, so even -32768 has a valid absolute value. 1000 is about 3
    // percent of full scale, above faint noise.
    sound = std::abs(sample) > 1000;
  }
  EXPECT_TRUE(sound) << "not silence";
}

}  // namespace
}  // namespace aerohub
