#include "platform/shared/riff.h"

#include <cstring>

#include "platform/os_file.h"

namespace {

constexpr size_t kReadBufferBytes = 8192;
constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kFormTypeBytes = 4;

}  // namespace

struct RiffFile {
  OsFile file = kNoOsFile;
  uint64_t size = 0;      // capped at 4 GiB - 1: no RIFF offset can reach further
  uint64_t position = 0;  // always within 0 to size
  // The chunk headers come a few bytes at a time; they are served from here
  // so that a file of many small chunks costs few system reads.
  uint8_t buffer[kReadBufferBytes];
  uint64_t bufferOffset = 0;  // file offset of buffer[0]
  size_t bufferLength = 0;    // bytes of the file held there
};

namespace {

void SeekTo(RiffFile* file, uint64_t position) {
  if (position > file->size) position = file->size;
  file->position = position;
}

// Reads straight from the file at offset, as much as it gives up to bytes.
size_t ReadAt(RiffFile* file, uint64_t offset, uint8_t* destination, size_t bytes) {
  if (!SeekOsFile(file->file, offset)) return 0;
  size_t done = 0;
  while (done < bytes) {
    long got = ReadOsFile(file->file, destination + done, bytes - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

uint32_t ReadLittle32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Where the data of a chunk ends, counting only bytes that exist.
uint64_t ChunkEnd(const RiffFile* file, const RiffChunk* chunk) {
  uint64_t end = static_cast<uint64_t>(chunk->dataOffset) + chunk->size;
  return end < file->size ? end : file->size;
}

bool ChunkMatches(const RiffChunk& found, const RiffChunk* wanted, uint32_t flags) {
  if (flags & MMIO_FINDRIFF) return found.id == kRiffId && found.formType == wanted->formType;
  if (flags & MMIO_FINDCHUNK) return found.id == wanted->id;
  return true;
}

}  // namespace

RiffFile* mmioOpenA(const char* fileName, void* /*info*/, uint32_t /*flags*/) {
  if (fileName == nullptr) return nullptr;
  OsFile opened = OpenFileForReading(fileName);
  if (opened == kNoOsFile) return nullptr;
  uint64_t size = 0;
  if (!GetOsFileSize(opened, &size)) {
    CloseOsFile(opened);
    return nullptr;
  }
  RiffFile* file = new RiffFile;
  file->file = opened;
  file->size = size < UINT32_MAX ? size : UINT32_MAX;
  return file;
}

int32_t mmioDescend(RiffFile* file, RiffChunk* chunk, const RiffChunk* parent, uint32_t flags) {
  if (file == nullptr || chunk == nullptr) return kRiffBadHandle;
  uint64_t end = parent != nullptr ? ChunkEnd(file, parent) : file->size;
  uint64_t at = file->position;
  // Each header must lie wholly inside the search area; a size that points
  // past it ends the search instead of sending the reader outside.
  while (at + kChunkHeaderBytes <= end) {
    SeekTo(file, at);
    uint8_t header[kChunkHeaderBytes];
    if (mmioRead(file, header, kChunkHeaderBytes) != kChunkHeaderBytes) break;
    RiffChunk found;
    found.id = ReadLittle32(header);
    found.claimedSize = ReadLittle32(header + 4);
    found.dataOffset = static_cast<uint32_t>(at + kChunkHeaderBytes);
    uint64_t available = end - found.dataOffset;
    found.size = found.claimedSize < available ? found.claimedSize : static_cast<uint32_t>(available);
    bool hasForm = found.id == kRiffId || found.id == kListId;
    if (hasForm) {
      uint8_t form[kFormTypeBytes];
      if (found.size < kFormTypeBytes || mmioRead(file, form, kFormTypeBytes) != kFormTypeBytes) {
        found.formType = 0;
      } else {
        found.formType = ReadLittle32(form);
      }
    }
    if (ChunkMatches(found, chunk, flags)) {
      *chunk = found;
      uint64_t dataStart = found.dataOffset;
      if (hasForm && found.size >= kFormTypeBytes) dataStart += kFormTypeBytes;
      SeekTo(file, dataStart);
      return kRiffOk;
    }
    uint64_t claimed = found.claimedSize;
    at = found.dataOffset + claimed + (claimed & 1);
  }
  SeekTo(file, file->size);
  return kRiffChunkNotFound;
}

uint32_t mmioRead(RiffFile* file, void* destination, uint32_t bytes) {
  if (file == nullptr || destination == nullptr) return 0;
  uint64_t left = file->size - file->position;
  if (bytes > left) bytes = static_cast<uint32_t>(left);
  uint8_t* to = static_cast<uint8_t*>(destination);
  size_t got = 0;
  if (bytes >= sizeof file->buffer) {
    got = ReadAt(file, file->position, to, bytes);
  } else {
    uint64_t bufferEnd = file->bufferOffset + file->bufferLength;
    if (file->position < file->bufferOffset || file->position + bytes > bufferEnd) {
      file->bufferOffset = file->position;
      file->bufferLength = ReadAt(file, file->position, file->buffer, sizeof file->buffer);
    }
    size_t held = static_cast<size_t>(file->bufferOffset + file->bufferLength - file->position);
    got = bytes < held ? bytes : held;
    memcpy(to, file->buffer + (file->position - file->bufferOffset), got);
  }
  file->position += got;
  return static_cast<uint32_t>(got);
}

int32_t mmioAscend(RiffFile* file, const RiffChunk* chunk, uint32_t /*flags*/) {
  if (file == nullptr || chunk == nullptr) return kRiffBadHandle;
  uint64_t end = static_cast<uint64_t>(chunk->dataOffset) + chunk->size;
  // A chunk cut short by the end of its parent has no pad byte to step over.
  if (chunk->size == chunk->claimedSize) end += chunk->size & 1;
  SeekTo(file, end);
  return kRiffOk;
}

int32_t mmioClose(RiffFile* file, uint32_t /*flags*/) {
  if (file == nullptr) return kRiffBadHandle;
  CloseOsFile(file->file);
  delete file;
  return kRiffOk;
}
