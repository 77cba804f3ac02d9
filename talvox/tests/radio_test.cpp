/*
 * Checks the radio channel by measuring what it does to generated audio. A wideband signal is run
 * through a fresh channel together with its squelch tail, and band energies before and after are
 * compared as decibel ratios. Other tests compare outputs sample by sample across seeds and block
 * sizes, or measure RMS levels on one channel whose state carries on from silence to tail to
 * silence. The last one tries settings one change at a time. Processing overwrites its input, so a
 * buffer holds the result after the call.
 */
#include "radio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "support/band_energy.h"

namespace talvox {
namespace {

using testing::bandEnergy;
using testing::decibels;

constexpr int kRate = 22050;

// Wideband test audio: white noise with strong tones below and above the band and one inside it.
std::vector<float> wideband(std::size_t count) {
  // The fixed seed gives equal input for equal counts, so differences between two runs come from
  // the channel. The normal distribution may differ between standard libraries, so limits must not
  // hang on exact samples.
  std::mt19937 rng(42);
  std::normal_distribution<float> normal(0.0F, 0.1F);
  std::vector<float> s(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    s[i] = normal(rng) + 0.2F * static_cast<float>(std::sin(2 * std::numbers::pi * 120.0 * t)) +
           0.1F * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * t)) +
           0.1F * static_cast<float>(std::sin(2 * std::numbers::pi * 6000.0 * t));
  }
  return s;
}

// What the channel gives for `samples` and then its squelch tail, each processed `block` samples at a
// time (0: in one piece); the tail goes through the channel like the rest, as the library sends it.
std::vector<float> received(std::vector<float> samples, const RadioSettings& settings,
                            std::size_t block = 0) {
  // Each call builds its own channel, so no filter or noise state leaks from one run into the
  // next.
  RadioChannel channel(settings, kRate);
  auto run = [&](std::span<float> s) {
    // With an empty tail and block 0 the step is 0, but the loop is then never entered. The last
    // block may be short: 22050 samples in blocks of 7717 give 7717, 7717 and 6616.
    const std::size_t step = block == 0 ? s.size() : block;
    for (std::size_t at = 0; at < s.size(); at += step)
      channel.process(s.subspan(at, std::min(step, s.size() - at)));
  };
  run(samples);
  std::vector<float> tail = channel.squelchTail();
  run(tail);
  samples.insert(samples.end(), tail.begin(), tail.end());
  return samples;
}

TEST(Radio, KeepsTheVoiceBandAndCutsWhatLiesOutside) {
  const std::vector<float> clean = wideband(std::size_t{4} * kRate);
  const std::vector<float> radio = received(clean, RadioSettings{});
  const std::span<const float> c(clean);
  const std::span<const float> r(radio);
  // These are energy ratios, so -24 dB means about 0.4 % is left. The tail is part of the measured
  // output and counts against the limit too.
  const double below = decibels(bandEnergy(r, kRate, 0, 200) / bandEnergy(c, kRate, 0, 200));
  const double above =
      decibels(bandEnergy(r, kRate, 4000, kRate / 2.0) / bandEnergy(c, kRate, 4000, kRate / 2.0));
  const double inside = decibels(bandEnergy(r, kRate, 500, 3000) / bandEnergy(c, kRate, 500, 3000));
  EXPECT_LE(below, -24.0);
  EXPECT_LE(above, -24.0);
  EXPECT_GT(inside, -6.0) << "the band itself passes";
  // Narrower settings move the edges with them.
  RadioSettings narrow;
  narrow.lowCutHz = 600.0F;
  narrow.highCutHz = 2000.0F;
  const std::vector<float> n = received(clean, narrow);
  const std::span<const float> ns(n);
  // The limits apply from 600 Hz above the high cut and 200 Hz below the low cut, leaving room for
  // the filter slopes.
  EXPECT_LE(decibels(bandEnergy(ns, kRate, 2600, 4000) / bandEnergy(c, kRate, 2600, 4000)), -24.0);
  EXPECT_LE(decibels(bandEnergy(ns, kRate, 0, 400) / bandEnergy(c, kRate, 0, 400)), -24.0);
}

TEST(Radio, SameSeedSameSamplesWhateverTheBlocks) {
  const std::vector<float> clean = wideband(kRate);
  RadioSettings settings;
  settings.seed = 99;
  const std::vector<float> whole = received(clean, settings);
  // Exact equality, without tolerance: the channel's state has to carry over every block boundary,
  // even between single samples.
  EXPECT_EQ(received(clean, settings, 1), whole);
  EXPECT_EQ(received(clean, settings, 7717), whole);
  settings.seed = 100;
  EXPECT_NE(received(clean, settings), whole) << "the hiss follows the seed";
  settings.noiseLevel = 0.0F;
  settings.squelchTailMs = 0;
  const std::vector<float> quiet = received(clean, settings);
  settings.seed = 5;
  EXPECT_EQ(received(clean, settings), quiet) << "without hiss or tail the seed changes nothing";
}

TEST(Radio, SilenceCarriesTheHissAndTheTailIsALouderBurst) {
  RadioSettings settings;
  RadioChannel channel(settings, kRate);
  std::vector<float> silence(kRate, 0.0F);
  channel.process(silence);
  double hiss = 0.0;
  // The first half second is left out so that the channel's start does not count. The divisor
  // matches the 11025 samples summed because the rate is even.
  for (float s : std::span(silence).subspan(kRate / 2)) hiss += s * s;
  hiss = std::sqrt(hiss / (kRate / 2.0));
  EXPECT_NEAR(hiss, settings.noiseLevel, settings.noiseLevel * 0.3) << "the hiss is heard at its level";

  std::vector<float> tail = channel.squelchTail();
  // Multiplying before dividing keeps fractions of a second: 15 ms give 330 samples, rounded down.
  ASSERT_EQ(tail.size(), static_cast<std::size_t>(settings.squelchTailMs) * kRate / 1000);
  channel.process(tail);
  double burst = 0.0;
  for (float s : tail) burst += s * s;
  burst = std::sqrt(burst / static_cast<double>(tail.size()));
  EXPECT_GT(burst, 5.0 * hiss);
  // The squelch closes smoothly: a cut-off burst would spread over the whole spectrum.
  EXPECT_LT(std::fabs(tail.back()), 0.01 * burst);
  // Once the tail is out, the channel is back to its hiss.
  std::vector<float> after(kRate / 10, 0.0F);
  channel.process(after);
  double rest = 0.0;
  // Only the second half counts, about 1100 samples, hence a wider tolerance than for the hiss
  // above.
  for (float s : std::span(after).subspan(after.size() / 2)) rest += s * s;
  EXPECT_NEAR(std::sqrt(rest / (after.size() / 2.0)), settings.noiseLevel, settings.noiseLevel * 0.5);

  settings.squelchTailMs = 0;
  RadioChannel none(settings, kRate);
  EXPECT_TRUE(none.squelchTail().empty());
}

TEST(Radio, SettingsOutOfRange) {
  // Each change is applied to fresh defaults, so a wrong verdict points to that one setting.
  struct Case {
    const char* what;
    void (*change)(RadioSettings&);
    bool valid;
  };
  const Case cases[] = {
      {"defaults", [](RadioSettings&) {}, true},
      {"no compression, distortion or hiss",
       [](RadioSettings& s) { s.compression = s.distortion = s.noiseLevel = 0.0F; }, true},
      {"band above Nyquist is kept below it", [](RadioSettings& s) { s.highCutHz = 20000.0F; }, true},
      {"low cut zero", [](RadioSettings& s) { s.lowCutHz = 0.0F; }, false},
      {"empty band", [](RadioSettings& s) { s.highCutHz = s.lowCutHz; }, false},
      {"NaN", [](RadioSettings& s) { s.noiseLevel = std::nanf(""); }, false},
      {"infinite cut", [](RadioSettings& s) { s.highCutHz = INFINITY; }, false},
      {"compression above 1", [](RadioSettings& s) { s.compression = 1.5F; }, false},
      {"negative distortion", [](RadioSettings& s) { s.distortion = -0.1F; }, false},
      {"negative tail", [](RadioSettings& s) { s.squelchTailMs = -1; }, false},
  };
  for (const Case& c : cases) {
    RadioSettings s;
    c.change(s);
    // The check gets no sample rate, so it cannot refuse 20000 Hz for lying above the 11025 Hz
    // Nyquist limit; that is left to the channel.
    EXPECT_EQ(radioSettingsValid(s), c.valid) << c.what;
  }
  // The kept-below-Nyquist band still gives finite audio.
  RadioSettings wide;
  wide.highCutHz = 20000.0F;
  // ASSERT stops at the first bad sample, where EXPECT would report thousands.
  for (float v : received(wideband(kRate / 4), wide)) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace talvox
