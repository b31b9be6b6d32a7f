#pragma once

// Rows of a large page converted on several threads: a 600-dpi page is
// 35 million pixels, and one thread takes a tenth of a second over them.

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace quarrix {

// Calls convert(from, to) over row ranges covering 0..rows, at least
// kRowsEach rows a range, on up to eight threads (this one among them).
template <typename Convert>
void ForRowRanges(uint32_t rows, Convert &&convert) {
  constexpr uint32_t kRowsEach = 256;
  const uint32_t threads =
      std::clamp<uint32_t>(std::min(std::thread::hardware_concurrency(), 8u), 1,
                           std::max(1u, rows / kRowsEach));
  const uint32_t each = (rows + threads - 1) / threads;
  auto range = [&](uint32_t t) {
    convert(std::min(rows, t * each), std::min(rows, (t + 1) * each));
  };
  std::vector<std::thread> helpers;
  for (uint32_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(range, t);
    } catch (const std::system_error &) {
      range(t); // no thread to be had: this one does those rows
    }
  }
  range(0);
  for (std::thread &helper : helpers)
    helper.join();
}

} // namespace quarrix
