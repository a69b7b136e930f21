// Turning an effect's bytes into the output's samples, once, when the game
// commits a sound buffer. The result is made at exactly the length
// ConvertedSoundBytes gives, so its memory is known and checked before any
// work, and nothing else is allocated on the way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/shared/audio.h"

// Converts the whole source frames of bytes (format as IsPlayableSoundFormat
// accepts it) to interleaved 16-bit samples at outputRate and outputChannels.
// Rates are changed by linear interpolation between neighbouring frames.
// Channels are spread or averaged: output channel c takes source channel
// c mod the source's count when the output has as many or more; otherwise
// the mean of the source channels whose number is c modulo the output's
// count, so left and right of a surround file stay on their sides. False for
// a format it cannot read; samples is then empty.
bool ConvertToOutput(const WaveFormat& format, const uint8_t* bytes, size_t size, uint32_t outputRate,
                     uint32_t outputChannels, std::vector<int16_t>* samples);
