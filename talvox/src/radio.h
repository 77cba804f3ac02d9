// Speech made to sound like VHF airband radio: band-limited, compressed, a little hiss and
// distortion, and a squelch tail when the transmission ends. The same seed gives the same samples.
#ifndef TALVOX_RADIO_H
#define TALVOX_RADIO_H

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace talvox {

struct RadioSettings {
  float lowCutHz = 300.0F;
  float highCutHz = 3400.0F;
  float compression = 0.6F;   // 0 leaves the dynamics alone
  float noiseLevel = 0.008F;  // hiss RMS as heard, relative to full scale
  float distortion = 0.25F;   // 0 is clean
  std::int32_t squelchTailMs = 150;
  std::uint32_t seed = 1;
};

// False for settings no channel can honour: not a number, negative, a band that is empty, or
// compression or distortion outside 0..1.
bool radioSettingsValid(const RadioSettings& settings) noexcept;

// One transmission's channel. It keeps its filter, compressor and noise state from one block to the
// next, so a text processed phrase by phrase gives the samples it gives in one piece.
class RadioChannel {
 public:
  RadioChannel(const RadioSettings& settings, std::int32_t sampleRate);

  // Turns clean samples into received ones, in place.
  void process(std::span<float> samples);
  // The squelch tail, to go through process() after the last block like any other: silence of the
  // tail's length, which process() turns into the receiver's noise burst between the carrier dropping
  // and the squelch closing. Empty when the tail is 0 ms.
  std::vector<float> squelchTail();

 private:
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double run(double x) noexcept {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  static constexpr std::size_t kHighPassSections = 5;
  static constexpr std::size_t kLowPassSections = 7;

  using Band = std::array<Biquad, kHighPassSections + kLowPassSections>;

  double noise() noexcept;
  // What the receiver hears with nothing transmitted: its band-limited noise of this RMS.
  float receiverNoise(double rms) noexcept;
  float squelchSample() noexcept;
  static void filter(Band& band, std::span<double> block) noexcept;

  RadioSettings settings_;
  std::int32_t sampleRate_;
  Band speechFilter_{};  // the transmitter's, before its compressor
  Band band_{};          // the receiver's, last
  double envelope_ = 0.0;
  double gain_ = 1.0;
  std::uint64_t gainAge_ = 0;
  double attack_ = 0.0;
  double release_ = 0.0;
  double ratio_ = 1.0;
  double makeupDb_ = 0.0;
  double drive_ = 0.0;
  double bandScale_ = 1.0;  // white noise of this RMS before the band is RMS 1 after it
  double hissGain_ = 0.0;
  std::size_t tailLeft_ = 0;  // samples of the burst still to come
  std::vector<double> work_;  // a block on its way through, kept for the next
  std::uint64_t rng_;
};

}  // namespace talvox

#endif  // TALVOX_RADIO_H
