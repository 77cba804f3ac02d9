// Energy of a signal between two frequencies, from its power spectrum (one FFT over the whole signal).
#ifndef TALVOX_TESTS_BAND_ENERGY_H
#define TALVOX_TESTS_BAND_ENERGY_H

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

namespace talvox::testing {

// The power spectrum of `samples`, zero-padded to a power of two; bin i is at i * rate / size.
template <class Sample>
std::vector<double> powerSpectrum(std::span<const Sample> samples, std::size_t& size) {
  size = 1;
  while (size < samples.size()) size <<= 1;
  std::vector<std::complex<double>> x(size);
  for (std::size_t i = 0; i < samples.size(); ++i) x[i] = static_cast<double>(samples[i]);
  for (std::size_t i = 1, j = 0; i < size; ++i) {
    std::size_t bit = size >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= size; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < size; i += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = x[i + k];
        const std::complex<double> v = x[i + k + len / 2] * w;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
      }
    }
  }
  std::vector<double> power(size / 2 + 1);
  // Divided by the size, so signals padded to different sizes compare (Parseval).
  for (std::size_t i = 0; i < power.size(); ++i) power[i] = std::norm(x[i]) / static_cast<double>(size);
  return power;
}

// Energy in [fromHz, toHz), without the DC bin.
template <class Sample>
double bandEnergy(std::span<const Sample> samples, double rate, double fromHz, double toHz) {
  std::size_t size = 0;
  const std::vector<double> power = powerSpectrum(samples, size);
  double sum = 0.0;
  for (std::size_t i = 1; i < power.size(); ++i) {
    const double f = static_cast<double>(i) * rate / static_cast<double>(size);
    if (f >= fromHz && f < toHz) sum += power[i];
  }
  return sum;
}

inline double decibels(double ratio) {
  return 10.0 * std::log10(ratio);
}

}  // namespace talvox::testing

#endif  // TALVOX_TESTS_BAND_ENERGY_H
