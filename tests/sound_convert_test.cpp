// The conversion of an effect to the output's samples, on small fixtures
// whose every output sample is known.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/shared/sound_convert.h"

namespace {

// Sets only the tag, channels, rate and width; anything else in the record keeps its default, so
// the expected samples rest on these values alone.
WaveFormat Format(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat format;
  format.formatTag = WAVE_FORMAT_PCM;
  format.channels = channels;
  format.samplesPerSec = rate;
  format.bitsPerSample = bits;
  return format;
}

TEST(SoundConvert, RatesChannelsAndWidthsGiveTheSamplesExpected) {
  struct Case {
    const char* what;
    WaveFormat format;
    std::vector<uint8_t> bytes;
    uint32_t outputRate, outputChannels;
    std::vector<int16_t> samples;
  };
  // The first case in numbers: byte 130 becomes (130 - 128) * 256 = 512, doubling the rate puts
  // the midpoint 256 between 0 and 512, and stereo writes each value twice. The last frame has no
  // successor to blend with, so it repeats. Halving the rate of five frames gives 5 * 2 / 4 = 2.5,
  // rounded up to 3.
  const Case cases[] = {
      {"8-bit mono doubled in rate, spread to stereo",
       Format(1, 22050, 8),
       {128, 130, 126},
       44100,
       2,
       {0, 0, 256, 256, 512, 512, 0, 0, -512, -512, -512, -512}},
      {"16-bit at a third of the rate, the last frame held",
       Format(1, 1, 16),
       {0x00, 0x00, 0x00, 0x03},
       3,
       1,
       {0, 256, 512, 768, 768, 768}},
      {"halved in rate: every other frame", Format(1, 4, 16), {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}, 2, 1, {1, 3, 5}},
      {"32-bit keeps its top 16 bits",
       Format(1, 8000, 32),
       {0xFF, 0xFF, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80},
       8000,
       1,
       {0x1234, INT16_MIN}},
      {"four channels to stereo: the even and the odd ones averaged",
       Format(4, 100, 16),
       {10, 0, 20, 0, 30, 0, 40, 0},
       100,
       2,
       {20, 30}},
      {"stereo to mono: the mean", Format(2, 100, 16), {10, 0, 0xF6, 0xFF, 7, 0, 3, 0}, 100, 1, {0, 5}},
      {"a last partial frame is left out", Format(2, 100, 16), {1, 0, 2, 0, 3}, 100, 2, {1, 2}},
      {"less than a frame gives nothing", Format(2, 100, 16), {1, 0, 2}, 100, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int16_t> samples;
    ASSERT_TRUE(ConvertToOutput(c.format, c.bytes.data(), c.bytes.size(), c.outputRate, c.outputChannels, &samples));
    EXPECT_EQ(samples, c.samples);
    // The size worked out from the byte count alone must match what the conversion really wrote:
    // 12 samples make 24 bytes in the first case, and input shorter than a frame makes 0.
    EXPECT_EQ(samples.size() * sizeof(int16_t),
              ConvertedSoundBytes(c.format, static_cast<uint32_t>(c.bytes.size()), c.outputRate, c.outputChannels));
  }
}

}  // namespace
