// The page's widening of the frame's pixels: every 565 value, through the
// vectors and through the few pixels at a row's end they leave over.
#include "platform/web/widen_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A channel of `bits` widened to 8 by repeating its top bits.
uint32_t Widened(uint32_t value, int bits) { return (value << (8 - bits)) | (value >> (2 * bits - 8)); }

uint32_t Expected(uint16_t p) {
  const uint32_t r = Widened(p >> 11, 5), g = Widened((p >> 5) & 63, 6), b = Widened(p & 31, 5);
  return 0xFF000000u | (b << 16) | (g << 8) | r;
}

TEST(WidenRowToCanvas, EveryPixelValueKeepsBlackWhiteAndEachChannel) {
  std::vector<uint16_t> row(65536);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint16_t>(i);
  std::vector<uint32_t> widened(row.size());
  WidenRowToCanvas(row.data(), widened.data(), static_cast<int>(row.size()));
  for (size_t i = 0; i < row.size(); ++i) ASSERT_EQ(widened[i], Expected(row[i])) << "pixel " << std::hex << i;
  EXPECT_EQ(widened[0], 0xFF000000u);
  EXPECT_EQ(widened[0xFFFF], 0xFFFFFFFFu);
}

TEST(WidenRowToCanvas, AnyWidthAndStartWritesThatRowAlone) {
  constexpr uint32_t kUntouched = 0x12345678u;
  for (int start = 0; start < 3; ++start) {
    for (int width = 0; width <= 19; ++width) {
      std::vector<uint16_t> row(start + width + 1);
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint16_t>(0x9E37u * (i + 1));
      std::vector<uint32_t> widened(row.size() + 1, kUntouched);
      WidenRowToCanvas(row.data() + start, widened.data() + start, width);
      for (int i = 0; i < static_cast<int>(widened.size()); ++i) {
        const bool inRow = i >= start && i < start + width;
        ASSERT_EQ(widened[i], inRow ? Expected(row[i]) : kUntouched) << "start " << start << " width " << width;
      }
    }
  }
}

}  // namespace
