#pragma once

// The arithmetic of the picture filters, on one channel value at a time. Channel 0 is blue, 1 green
// and 2 red; `a` is the picture's value and `b` that of a mask or a colour.

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmo::filter {

using ToneTable = std::array<uint8_t, 256>;
using ToneCurve = std::array<int, 16>;

// Sixteen control points, one for every 16 inputs; the last covers inputs 240 to 255.
constexpr ToneTable ExpandCurve(const ToneCurve& points) {
  ToneTable table{};
  for (int i = 0; i < 256; ++i) {
    const int s = i / 16;
    const int r = i % 16;
    const int value = s < 15 ? points[s] + (r * (points[s + 1] - points[s])) / 16 : points[15];
    table[i] = static_cast<uint8_t>(std::clamp(value, 0, 255));
  }
  return table;
}

constexpr int Overlay(int a, int b) {
  return a < 129 ? (a * b) >> 7 : 255 - (((255 - a) * (255 - b)) >> 7);
}

constexpr int OverlayPercent(int a, int b, int percent) {
  return std::clamp(((100 - percent) * a + Overlay(a, b) * percent) / 100, 0, 255);
}

constexpr int Multiply(int a, int b) { return (a * b) >> 8; }

constexpr int Screen(int a, int b) { return 255 - (((255 - a) * (255 - b)) >> 8); }

constexpr int ColourBurn(int a, int b) {
  return b == 0 ? 0 : std::clamp(255 + ((a - 255) * 255) / b, 0, 255);
}

constexpr int GrayLevel(int blue, int green, int red) {
  return (59 * green + 30 * red + 11 * blue) / 100;
}

constexpr int Brighten(int v) { return ((v + 85) * 3) >> 2; }

}  // namespace velmo::filter
