// Buffered reading of RIFF files: chunks of a four-character identifier, a
// 32-bit little-endian size and that many bytes, padded to an even length.
// Whatever sizes a file claims, the reader never goes past the end of the file
// or of the parent chunk a search was given: every chunk record it fills has
// its size cut down to the bytes that are really there, so a caller that sizes
// a buffer from a chunk can never be made to allocate more than the file holds.
#pragma once
#include <cstdint>

constexpr uint32_t MMIO_ALLOCBUF = 0x10000;  // open with a read buffer (the reader always keeps one)
constexpr uint32_t MMIO_FINDCHUNK = 0x10;    // descend: the chunk with this identifier
constexpr uint32_t MMIO_FINDRIFF = 0x20;     // descend: the RIFF chunk with this form type

// Answers of the reader.
constexpr int32_t kRiffOk = 0;
constexpr int32_t kRiffChunkNotFound = 265;
constexpr int32_t kRiffBadHandle = 258;

// A four-character code as it lies in the file, first character in the low byte.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
constexpr uint32_t kRiffId = MakeFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kListId = MakeFourCC('L', 'I', 'S', 'T');

struct RiffFile;

struct RiffChunk {
  uint32_t id = 0;
  uint32_t size = 0;         // bytes of data actually inside the file and the parent (never the bare claim)
  uint32_t formType = 0;     // RIFF and LIST chunks: the four characters that open their data
  uint32_t dataOffset = 0;   // file offset of the chunk's data, just after the size field
  uint32_t claimedSize = 0;  // the size field as the file wrote it
};

// Null when the file cannot be opened or is not a regular file. The info
// record is not used (pass null).
RiffFile* mmioOpenA(const char* fileName, void* info, uint32_t flags);

// Searches from the current position for a chunk, within parent's data when a
// parent is given and within the file otherwise. flags 0 takes the next chunk
// whatever it is; MMIO_FINDCHUNK wants chunk->id, MMIO_FINDRIFF a RIFF chunk
// whose form type is chunk->formType. On success the record is filled and the
// reader stands at the start of the data (after the form type of a RIFF or LIST
// chunk). When nothing is found the record is left alone, the reader is moved
// to the end of the file, so that reads which follow find nothing, and
// kRiffChunkNotFound is returned.
int32_t mmioDescend(RiffFile* file, RiffChunk* chunk, const RiffChunk* parent, uint32_t flags);

// Copies up to bytes from the current position; stops at the end of the file.
// Returns the number of bytes copied.
uint32_t mmioRead(RiffFile* file, void* destination, uint32_t bytes);

// Moves the reader just past the chunk's data and its pad byte.
int32_t mmioAscend(RiffFile* file, const RiffChunk* chunk, uint32_t flags);

int32_t mmioClose(RiffFile* file, uint32_t flags);
