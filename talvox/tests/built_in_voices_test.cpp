// The voices this build carries (trained ones, or the stand-ins when the hub could not be reached):
// what is true of any voice, not its exact samples. A trained voice draws random noise unless
// noise_scale and noise_w are 0, so every comparison of samples runs with both at 0; runs with the
// voice's own defaults are only held to length and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "built_in_voices.h"
#include "debug_log.h"
#include "phonemizer.h"
#include "resources.h"
#include "support/wav_test_util.h"
#include "synthesis.h"

// gtest names the voice in a failure message by its model id.
static void PrintTo(const BuiltInVoice& v, std::ostream* os) {
  *os << v.model;
}

namespace talvox {
namespace {

namespace fs = std::filesystem;

ort::ProviderLoader noProvider() {
  return {[](const char*) -> void* { return nullptr; }, nullptr};
}

nlohmann::json configOf(int id) {
  const auto bytes = findResource(id);
  return nlohmann::json::parse(bytes.begin(), bytes.end());
}

std::vector<std::string> inputNames(const VoiceModel& model) {
  const OrtApi& api = ort::api();
  OrtAllocator* allocator = nullptr;
  ort::check(api.GetAllocatorWithDefaultOptions(&allocator));
  std::size_t count = 0;
  ort::check(api.SessionGetInputCount(model.session.get(), &count));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    ort::check(api.SessionGetInputName(model.session.get(), i, allocator, &name));
    names.emplace_back(name);
    allocator->Free(allocator, name);
  }
  return names;
}

class PhonemizerIds final : public PhonemeIdSource {
 public:
  explicit PhonemizerIds(Phonemizer& p) : p_(p) {}
  bool available() override { return true; }
  std::optional<PhraseIds> phraseIds(const std::string& phrase, const VoiceIds* /*own*/) override {
    return PhraseIds{p_.PhonemesToIds(p_.PhonemizeText(phrase))};
  }

 private:
  Phonemizer& p_;
};

double rms(const std::vector<std::int16_t>& s) {
  double sum = 0;
  for (std::int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size())) / 32768.0;
}

// Clearances, readbacks, numbers, words beyond the lexicons and punctuation.
constexpr const char* kSentences[] = {
    "Speedbird two one, cleared to land runway two seven left, wind calm.",
    "Descend and maintain flight level one two zero, expect the ILS approach.",
    "Contact Heathrow tower on one one eight decimal five, good day!",
    "Squawk seven seven zero zero? Negative, squawk fower fife two one.",
    "Qwxzyq blorptang, altimeter two niner niner two; QNH one zero one three."};

class BuiltInVoices : public ::testing::TestWithParam<BuiltInVoice> {};

TEST_P(BuiltInVoices, ConfigurationIsTheVoicesOwn) {
  const BuiltInVoice v = GetParam();
  const nlohmann::json config = configOf(v.config);
  EXPECT_EQ(config.at("audio").at("sample_rate"), 22050);
  EXPECT_EQ(config.at("phoneme_type"), "espeak");
  const int speakers = config.at("num_speakers");
  const auto& speakerMap = config.at("speaker_id_map");
  if (speakers == 1) {
    EXPECT_TRUE(speakerMap.empty());
  } else {
    EXPECT_EQ(speakerMap.size(), static_cast<std::size_t>(speakers));
  }
  for (const char* scale : {"noise_scale", "length_scale", "noise_w"}) {
    const double value = config.at("inference").at(scale);
    EXPECT_GE(value, 0.0) << scale;
    EXPECT_LE(value, 2.0) << scale;
  }
  if (v.standIn) {
    EXPECT_GT(speakers, 1) << "the stand-ins keep their speaker tables";
  }
}

TEST_P(BuiltInVoices, IdMapCoversWhatTheLexiconAndRulesProduce) {
  const BuiltInVoice v = GetParam();
  const auto lexicon = findResource(v.lexicon);
  const auto config = findResource(v.config);
  Phonemizer phonemizer;
  ASSERT_TRUE(phonemizer.LoadLexiconBinary(lexicon.data(), lexicon.size()));
  ASSERT_TRUE(phonemizer.ParsePhonemeIdMap({reinterpret_cast<const char*>(config.data()), config.size()}));
  DebugCapture capture;
  for (const char* sentence : kSentences) {
    const auto ids = phonemizer.PhonemesToIds(phonemizer.PhonemizeText(sentence));
    EXPECT_GT(ids.size(), 20U) << sentence;
    EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](std::int64_t id) { return id >= 0 && id < 256; }));
  }
  EXPECT_EQ(capture.text(), "") << "no symbol without an id";
}

TEST_P(BuiltInVoices, LoadsDeclaresItsInputsAndSpeaksASentence) {
  const BuiltInVoice v = GetParam();
  const nlohmann::json config = configOf(v.config);
  const bool multiSpeaker = config.at("num_speakers") > 1;
  SynthesisEngine engine(noProvider(), findVoiceModelResource, ModelPages::image);
  const std::uint64_t handle = engine.LoadVoiceModel(v.model, 22050);
  ASSERT_NE(handle, 0U);
  const auto model = engine.findModel(handle);
  std::vector<std::string> expected = {"input", "input_lengths", "scales"};
  if (multiSpeaker) expected.emplace_back("sid");
  EXPECT_EQ(inputNames(*model), expected);
  EXPECT_EQ(model->takesSpeakerId, multiSpeaker) << "sid only where the model declares it";

  const auto lexicon = findResource(v.lexicon);
  const auto configBytes = findResource(v.config);
  Phonemizer phonemizer;
  ASSERT_TRUE(phonemizer.LoadLexiconBinary(lexicon.data(), lexicon.size()));
  ASSERT_TRUE(
      phonemizer.ParsePhonemeIdMap({reinterpret_cast<const char*>(configBytes.data()), configBytes.size()}));
  PhonemizerIds ids(phonemizer);
  const fs::path dir = fs::temp_directory_path() / ("talvox_built_in_" + std::to_string(v.model));
  fs::create_directories(dir);
  const std::string quiet = (dir / "quiet.wav").string();
  const std::string again = (dir / "again.wav").string();
  const std::string otherSpeaker = (dir / "speaker.wav").string();
  const std::string defaults = (dir / "defaults.wav").string();
  const char* text = kSentences[0];
  const float lengthScale = config.at("inference").at("length_scale");
  const Scales noNoise{0.0F, lengthScale, 0.0F};
  const Scales own{config.at("inference").at("noise_scale"), lengthScale,
                   config.at("inference").at("noise_w")};
  ASSERT_EQ(SynthesizeText(engine, ids, {handle, text, 0, noNoise}, quiet.c_str()), 0);
  ASSERT_EQ(SynthesizeText(engine, ids, {handle, text, 0, noNoise}, again.c_str()), 0);
  ASSERT_EQ(SynthesizeText(engine, ids, {handle, text, 1, noNoise}, otherSpeaker.c_str()), 0);
  ASSERT_EQ(SynthesizeText(engine, ids, {handle, text, 0, own}, defaults.c_str()), 0);

  const auto samples = readWav(quiet).samples();
  const double seconds = static_cast<double>(samples.size()) / 22050.0;
  // Twelve words and two commas: a person takes three to six seconds.
  EXPECT_GT(seconds, 2.5);
  EXPECT_LT(seconds, 8.0);
  EXPECT_GT(rms(samples), 0.02) << "audible";
  EXPECT_LT(rms(samples), 0.5) << "not a square wave";
  EXPECT_EQ(readWav(again).samples(), samples) << "noise off: the same audio every run";
  if (multiSpeaker) {
    EXPECT_NE(readWav(otherSpeaker).samples(), samples) << "another speaker";
  } else {
    EXPECT_EQ(readWav(otherSpeaker).samples(), samples) << "a single-speaker voice takes no speaker id";
  }
  const double defaultSeconds = static_cast<double>(readWav(defaults).samples().size()) / 22050.0;
  // The default noise draws the durations at random too, so only what any reading of the sentence
  // must meet is checked.
  EXPECT_GT(defaultSeconds, 2.5);
  EXPECT_LT(defaultSeconds, 8.0);
  EXPECT_GT(rms(readWav(defaults).samples()), 0.02);
  fs::remove_all(dir);
}

#if defined(__linux__)
// How many of the whole pages of `bytes` this process has mapped (the present bit of each page's entry in
// /proc/self/pagemap), and how many whole pages there are.
std::pair<std::size_t, std::size_t> mappedPages(std::span<const std::uint8_t> bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) / page;
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) / page;
  const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {0, 0};
  std::vector<std::uint64_t> entries(last > first ? last - first : 0);
  const auto wanted = static_cast<ssize_t>(entries.size() * sizeof(std::uint64_t));
  const ssize_t got = pread(fd, entries.data(), static_cast<std::size_t>(wanted),
                            static_cast<off_t>(first * sizeof(std::uint64_t)));
  close(fd);
  if (got != wanted) return {0, 0};
  const auto mapped = static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(), [](std::uint64_t e) { return (e >> 63) != 0; }));
  return {mapped, entries.size()};
}

// Loading reads pages of a built-in model that only the runs need again, if at all: the engine lets
// them go after the load (the system maps them back from the file as a run reads them), and the voice
// speaks as it did before.
TEST_P(BuiltInVoices, LetsGoOfItsPagesOnceLoadedAndSpeaksAsBefore) {
  const BuiltInVoice v = GetParam();
  const auto bytes = findVoiceModelResource(v.model);
  SynthesisEngine kept(noProvider(), findVoiceModelResource);
  const auto keptModel = kept.findModel(kept.LoadVoiceModel(v.model, 22050));
  ASSERT_NE(keptModel, nullptr);
  const auto [keptPages, pages] = mappedPages(bytes);
  ASSERT_GT(pages, 0U) << "the page map is readable";
  EXPECT_GT(keptPages, 0U) << "a load reads the model";

  SynthesisEngine engine(noProvider(), findVoiceModelResource, ModelPages::image);
  const auto model = engine.findModel(engine.LoadVoiceModel(v.model, 22050));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(mappedPages(bytes).first, 0U);

  const std::vector<std::int64_t> ids = {1, 0, 20, 0, 59, 0, 27, 0, 102, 0, 17, 0, 2};
  const Scales noNoise{0.0F, 1.0F, 0.0F};
  const RunResult spoken = engine.RunVoiceModel(*model, ids, 0, noNoise);
  const RunResult before = kept.RunVoiceModel(*keptModel, ids, 0, noNoise);
  ASSERT_EQ(spoken.code, 0);
  ASSERT_EQ(before.code, 0);
  EXPECT_FALSE(spoken.samples.empty());
  EXPECT_TRUE(spoken.samples == before.samples);
  EXPECT_GT(mappedPages(bytes).first, 0U) << "the run read them back";
}
#endif

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

nlohmann::json manifestVoice(int model) {
  std::ifstream in(TALVOX_VOICE_MANIFEST);
  const nlohmann::json manifest = nlohmann::json::parse(in);
  for (const nlohmann::json& voice : manifest.at("voices")) {
    if (voice.at("model") == model) return voice;
  }
  return nullptr;
}

// The manifest (voices.json, for the programs that are not C++) and the header come from one loop;
// both must say what the library really carries, in its files and its configuration's defaults.
TEST_P(BuiltInVoices, ManifestSaysWhatTheLibraryCarries) {
  const BuiltInVoice v = GetParam();
  const nlohmann::json voice = manifestVoice(v.model);
  ASSERT_TRUE(voice.is_object()) << "voice " << v.model << " is not in " << TALVOX_VOICE_MANIFEST;
  EXPECT_EQ(voice.at("config"), v.config);
  EXPECT_EQ(voice.at("lexicon"), v.lexicon);
  EXPECT_EQ(voice.at("stand_in"), v.standIn);
  EXPECT_EQ(voice.at("source"), v.name);
  EXPECT_EQ(voice.at("model_file"), v.modelFile);
  EXPECT_EQ(voice.at("config_file"), v.configFile);

  // The library carries the model converted into the runtime's own format.
  const auto model = findVoiceModelResource(v.model);
  EXPECT_EQ(std::vector<std::uint8_t>(model.begin(), model.end()),
            fileBytes(voice.at("built_in_file").get<std::string>()));
  const auto configBytes = findResource(v.config);
  EXPECT_EQ(std::vector<std::uint8_t>(configBytes.begin(), configBytes.end()), fileBytes(v.configFile));

  const nlohmann::json config = configOf(v.config);
  EXPECT_EQ(voice.at("inference"), config.at("inference"));
  EXPECT_EQ(voice.at("sample_rate"), config.at("audio").at("sample_rate"));
  EXPECT_EQ(v.sampleRate, config.at("audio").at("sample_rate"));
  EXPECT_EQ(voice.at("espeak_voice"), config.at("espeak").at("voice"));
  EXPECT_FLOAT_EQ(v.noiseScale, config.at("inference").at("noise_scale").get<float>());
  EXPECT_FLOAT_EQ(v.lengthScale, config.at("inference").at("length_scale").get<float>());
  EXPECT_FLOAT_EQ(v.noiseW, config.at("inference").at("noise_w").get<float>());
  EXPECT_EQ(v.standIn, std::string(v.name).starts_with("STAND-IN")) << v.name;
}

INSTANTIATE_TEST_SUITE_P(Voices, BuiltInVoices, ::testing::ValuesIn(kBuiltInVoices),
                         [](const ::testing::TestParamInfo<BuiltInVoice>& voice) {
                           return std::to_string(voice.param.model);
                         });

}  // namespace
}  // namespace talvox
