#include "radio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvox {
namespace {

// Chebyshev type I band edges with half a decibel of ripple: far steeper than Butterworth sections of
// the same count, so speech energy outside the band drops by tens of decibels within a few hundred
// hertz of the edges.
constexpr double kRippleDb = 0.5;
constexpr double kThresholdDb = -30.0;
constexpr double kAttackSeconds = 0.002;
constexpr double kReleaseSeconds = 0.080;
constexpr double kSquelchRms = 0.15;
constexpr double kSquelchFadeSeconds = 0.010;
constexpr std::uint64_t kGainStep = 16;

struct Analog {
  double b2, b1, b0, a2, a1, a0;
};

// The conjugate pole pair `k` (1-based) of an order-`order` low-pass prototype with its edge at 1.
struct Pole {
  double re, im;
};
Pole chebyshevPole(std::size_t k, std::size_t order) {
  const double epsilon = std::sqrt(std::pow(10.0, kRippleDb / 10.0) - 1.0);
  const double v0 = std::asinh(1.0 / epsilon) / static_cast<double>(order);
  const double theta = std::numbers::pi * static_cast<double>(2 * k - 1) / (2.0 * static_cast<double>(order));
  return {-std::sinh(v0) * std::sin(theta), std::cosh(v0) * std::cos(theta)};
}

template <class Section>
void bilinear(const Analog& s, double k, Section& out) {
  const double k2 = k * k;
  const double a0 = s.a2 * k2 + s.a1 * k + s.a0;
  out.b0 = (s.b2 * k2 + s.b1 * k + s.b0) / a0;
  out.b1 = 2.0 * (s.b0 - s.b2 * k2) / a0;
  out.b2 = (s.b2 * k2 - s.b1 * k + s.b0) / a0;
  out.a1 = 2.0 * (s.a0 - s.a2 * k2) / a0;
  out.a2 = (s.a2 * k2 - s.a1 * k + s.a0) / a0;
}

// A tube-like soft clip: tanh's rational approximation, exact enough below |x| = 3 and flat beyond.
double softClip(double x) noexcept {
  if (x >= 3.0) return 1.0;
  if (x <= -3.0) return -1.0;
  const double x2 = x * x;
  return x * (27.0 + x2) / (27.0 + 9.0 * x2);
}

bool finite(float v) noexcept {
  return std::isfinite(v);
}

}  // namespace

bool radioSettingsValid(const RadioSettings& s) noexcept {
  if (!finite(s.lowCutHz) || !finite(s.highCutHz) || !finite(s.compression) || !finite(s.noiseLevel) ||
      !finite(s.distortion)) {
    return false;
  }
  return s.lowCutHz > 0.0F && s.highCutHz > s.lowCutHz && s.compression >= 0.0F && s.compression <= 1.0F &&
         s.distortion >= 0.0F && s.distortion <= 1.0F && s.noiseLevel >= 0.0F && s.noiseLevel <= 1.0F &&
         s.squelchTailMs >= 0 && s.squelchTailMs <= 10000;
}

RadioChannel::RadioChannel(const RadioSettings& settings, std::int32_t sampleRate)
    : settings_(settings), sampleRate_(std::max(sampleRate, 1)), rng_(0x9E3779B97F4A7C15ULL ^ settings.seed) {
  const double fs = sampleRate_;
  // A band edge at or above Nyquist cannot be realised; keep it just below.
  const double high = std::min<double>(settings.highCutHz, 0.45 * fs);
  const double low = std::min<double>(settings.lowCutHz, 0.9 * high);
  const double k = 2.0 * fs;

  const double lowEdge = k * std::tan(std::numbers::pi * low / fs);
  for (std::size_t i = 0; i < kHighPassSections; ++i) {
    const Pole p = chebyshevPole(i + 1, 2 * kHighPassSections);
    const double m = p.re * p.re + p.im * p.im;
    bilinear(Analog{m, 0.0, 0.0, m, -2.0 * p.re * lowEdge, lowEdge * lowEdge}, k, band_[i]);
  }
  const double highEdge = k * std::tan(std::numbers::pi * high / fs);
  for (std::size_t i = 0; i < kLowPassSections; ++i) {
    const Pole p = chebyshevPole(i + 1, 2 * kLowPassSections);
    const double m = (p.re * p.re + p.im * p.im) * highEdge * highEdge;
    bilinear(Analog{0.0, 0.0, m, 1.0, -2.0 * p.re * highEdge, m}, k, band_[kHighPassSections + i]);
  }

  // The transmitter band-limits the voice before its compressor and clipper, as a real one does, so
  // that they act on what is sent. A high voice's fundamental lies below the band, around 200 Hz,
  // and can hold half its energy: left in, it set the gain and drove the clip, and the channel then
  // threw it away, leaving the consonants lower above the hiss and mixed with its products.
  speechFilter_ = band_;
  attack_ = 1.0 - std::exp(-1.0 / (kAttackSeconds * fs));
  release_ = 1.0 - std::exp(-1.0 / (kReleaseSeconds * fs));
  ratio_ = 1.0 + 7.0 * settings.compression;
  // Most of what the compression took off the peaks is given back to the whole signal: quiet syllables
  // come up the way a transmitter's limiter brings them up.
  makeupDb_ = 0.4 * -kThresholdDb * (1.0 - 1.0 / ratio_);
  drive_ = 1.0 + 4.0 * settings.distortion;
  // White noise spreads over the whole spectrum; the band keeps only its share of the power.
  const double share = (high - low) / (fs / 2.0);
  bandScale_ = 1.0 / std::sqrt(share);
  hissGain_ = settings.noiseLevel * bandScale_;
}

double RadioChannel::noise() noexcept {
  // splitmix64 gives 64 bits; four 16-bit uniforms summed (Irwin-Hall) are close enough to normal
  // for a hiss, at a fraction of the cost of Box-Muller. Depends only on the seed and the place.
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  const double sum = static_cast<double>(z & 0xFFFF) + static_cast<double>((z >> 16) & 0xFFFF) +
                     static_cast<double>((z >> 32) & 0xFFFF) + static_cast<double>(z >> 48);
  // Four uniforms on [0, 65536) have mean 131070 and variance 4 * 65536^2 / 12.
  constexpr double kMean = 2.0 * 65535.0;
  constexpr double kScale = 1.0 / (65536.0 / 1.7320508075688772);  // 1 / sqrt(4 / 12 * 65536^2)
  return (sum - kMean) * kScale;
}

float RadioChannel::receiverNoise(double rms) noexcept {
  double y = rms * noise();
  for (Biquad& section : band_) y = section.run(y);
  return static_cast<float>(std::clamp(y, -1.0, 1.0));
}

// A band filter run over a block, section after section within each sample: the samples' chains
// overlap in the processor, which a loop that also compresses between the filters keeps apart.
void RadioChannel::filter(Band& band, std::span<double> block) noexcept {
  for (double& v : block) {
    double y = v;
    for (Biquad& section : band) y = section.run(y);
    v = y;
  }
}

void RadioChannel::process(std::span<float> samples) {
  // A squelch tail under way comes first; the rest is speech.
  std::size_t start = 0;
  while (start < samples.size() && tailLeft_ > 0) samples[start++] = squelchSample();
  const std::span<float> speech = samples.subspan(start);
  if (speech.empty()) return;

  const double makeup = std::pow(10.0, makeupDb_ / 20.0);
  const double threshold = std::pow(10.0, kThresholdDb / 20.0);
  const double slope = 1.0 - 1.0 / ratio_;
  const double driveNorm = softClip(drive_);
  // Three passes over the block, the same arithmetic in the same order as one: the transmitter's
  // band, its compressor and clip with the hiss the receiver adds, the receiver's band.
  work_.resize(speech.size());
  const std::span<double> work(work_);
  for (std::size_t i = 0; i < speech.size(); ++i) {
    work[i] = std::isfinite(speech[i]) ? std::clamp<double>(speech[i], -1.0, 1.0) : 1.0;
  }
  filter(speechFilter_, work);
  for (double& x : work) {
    const double level = std::fabs(x);
    envelope_ += (level > envelope_ ? attack_ : release_) * (level - envelope_);
    // The gain follows the envelope in steps far shorter than the attack, at a fraction of the cost
    // of a logarithm per sample. The step counts on across blocks, so block sizes change nothing.
    if (gainAge_++ % kGainStep == 0) {
      gain_ = envelope_ > threshold ? makeup * std::pow(envelope_ / threshold, -slope) : makeup;
    }
    x *= gain_;
    if (settings_.distortion > 0.0F) x = softClip(drive_ * x) / driveNorm;
    x += hissGain_ * noise();
  }
  filter(band_, work);
  for (std::size_t i = 0; i < speech.size(); ++i)
    speech[i] = static_cast<float>(std::clamp(work[i], -1.0, 1.0));
}

std::vector<float> RadioChannel::squelchTail() {
  const auto count =
      static_cast<std::size_t>(static_cast<std::int64_t>(settings_.squelchTailMs) * sampleRate_ / 1000);
  tailLeft_ = count;
  std::vector<float> silence(count, 0.0F);
  return silence;
}

// Nothing is transmitted any more: the receiver hears its own noise, band-limited like the hiss. The
// squelch fades it out after the band, so the end leaves no step for the spectrum to spread from.
float RadioChannel::squelchSample() noexcept {
  const std::size_t left = tailLeft_--;
  const double received = receiverNoise(kSquelchRms * bandScale_);
  const auto fade = static_cast<std::size_t>(kSquelchFadeSeconds * sampleRate_);
  if (left >= fade) return static_cast<float>(received);
  const double shape =
      0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(left) / static_cast<double>(fade));
  return static_cast<float>(received * shape);
}

}  // namespace talvox
