#include "platform/shared/text_stream.h"

#include <cstdint>
#include <cstring>

#include "platform/os_file.h"

namespace {

constexpr int kEndOfFileByte = 26;  // Ctrl-Z: text mode stops reading here
constexpr int kNoByte = -1;
constexpr int kRawEnd = -2;
constexpr int kRawLimit = -3;  // the reading limit is spent; the file itself goes on
constexpr size_t kNoReadLimit = SIZE_MAX;
constexpr size_t kStreamBufferSize = 4096;

enum class StreamMode { Closed, Read, Write, Replace };

}  // namespace

struct TextStream {
  StreamMode mode = StreamMode::Closed;
  // A plain file and a buffer of the stream's own: the C library's FILE is
  // allocated on open, and a level start must not allocate.
  OsFile file = kNoOsFile;
  unsigned char buffer[kStreamBufferSize];
  size_t bufferStart = 0;    // reading: next byte to hand out
  size_t bufferLength = 0;   // bytes in buffer
  int unreadChar = kNoByte;  // a translated character handed back by ReadTextInt
  int pendingRaw = kNoByte;  // the byte read after a CR that was not an LF
  bool rawEnded = false;     // the file gave its last byte, or an error
  bool ended = false;        // reading reached the end, a Ctrl-Z or an error
  bool writeFailed = false;
  bool readFailed = false;           // the file gave an error, not its end
  size_t readBudget = kNoReadLimit;  // raw bytes that may still be taken from the file
  bool budgetSpent = false;          // a read met the limit before the file ended
  OsReplacement replacement;         // replace mode: the new file and its target
};

namespace {

// The game keeps at most one file open at a time; a few spare streams let
// tests hold several. A fixed pool keeps opening free of allocation.
constexpr int kMaxOpenStreams = 4;
TextStream streamPool[kMaxOpenStreams];

long writeBudget = -1;  // bytes until injected write failures begin; negative: none
PersistHook persistHook = nullptr;

TextStream* TakeStream(StreamMode mode, OsFile file) {
  for (TextStream& stream : streamPool) {
    if (stream.mode != StreamMode::Closed) continue;
    stream.mode = mode;
    stream.file = file;
    stream.bufferStart = 0;
    stream.bufferLength = 0;
    stream.unreadChar = kNoByte;
    stream.pendingRaw = kNoByte;
    stream.rawEnded = false;
    stream.ended = false;
    stream.writeFailed = false;
    stream.readFailed = false;
    stream.readBudget = kNoReadLimit;
    stream.budgetSpent = false;
    return &stream;
  }
  return nullptr;
}

void GiveBackStream(TextStream* stream) {
  stream->mode = StreamMode::Closed;
  stream->file = kNoOsFile;
}

bool IsWriting(const TextStream* stream) {
  return stream != nullptr && (stream->mode == StreamMode::Write || stream->mode == StreamMode::Replace);
}

// The "C" locale's white space, whatever locale the process runs in.
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

int ReadRawByte(TextStream* stream) {
  if (stream->pendingRaw != kNoByte) {
    int c = stream->pendingRaw;
    stream->pendingRaw = kNoByte;
    return c;
  }
  if (stream->rawEnded) return kRawEnd;
  if (stream->readBudget == 0) {
    stream->budgetSpent = true;
    return kRawLimit;
  }
  if (stream->bufferStart == stream->bufferLength) {
    long n = ReadOsFile(stream->file, stream->buffer, sizeof stream->buffer);
    if (n <= 0) {
      stream->rawEnded = true;
      stream->readFailed = n < 0;
      return kRawEnd;
    }
    stream->bufferStart = 0;
    stream->bufferLength = static_cast<size_t>(n);
  }
  if (stream->readBudget != kNoReadLimit) --stream->readBudget;
  return stream->buffer[stream->bufferStart++];
}

// Writes out what the buffer holds; false (and the stream failed) on any error.
bool FlushBuffer(TextStream* stream) {
  if (!stream->writeFailed && stream->bufferLength > 0 &&
      !WriteOsFile(stream->file, stream->buffer, stream->bufferLength)) {
    stream->writeFailed = true;
  }
  stream->bufferLength = 0;
  return !stream->writeFailed;
}

bool PutByte(TextStream* stream, int c) {
  if (stream->writeFailed) return false;
  if (writeBudget == 0) {
    stream->writeFailed = true;
    return false;
  }
  if (stream->bufferLength == sizeof stream->buffer && !FlushBuffer(stream)) return false;
  stream->buffer[stream->bufferLength++] = static_cast<unsigned char>(c);
  if (writeBudget > 0) --writeBudget;
  return true;
}

}  // namespace

TextStream* OpenTextStream(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  StreamMode streamMode;
  OsFile file;
  if (strcmp(mode, "r") == 0) {
    streamMode = StreamMode::Read;
    file = OpenFileForReading(path);
  } else if (strcmp(mode, "w") == 0) {
    streamMode = StreamMode::Write;
    file = CreateFileForWriting(path);
  } else {
    return nullptr;
  }
  if (file == kNoOsFile) return nullptr;
  TextStream* stream = TakeStream(streamMode, file);
  if (stream == nullptr) CloseOsFile(file);
  return stream;
}

int ReadTextChar(TextStream* stream) {
  if (stream == nullptr || stream->mode != StreamMode::Read) return kEndOfText;
  if (stream->unreadChar != kNoByte) {
    int c = stream->unreadChar;
    stream->unreadChar = kNoByte;
    return c;
  }
  if (stream->ended) return kEndOfText;
  int c = ReadRawByte(stream);
  if (c == kRawLimit) return kEndOfText;
  if (c == kRawEnd || c == kEndOfFileByte) {
    stream->ended = true;
    return kEndOfText;
  }
  if (c == '\r') {
    int next = ReadRawByte(stream);
    if (next == '\n') return '\n';
    // A lone CR is kept; the byte after it is read in its own turn.
    if (next >= 0) stream->pendingRaw = next;
  }
  return c;
}

bool ReadTextInt(TextStream* stream, int32_t* value) {
  if (stream == nullptr || value == nullptr || stream->mode != StreamMode::Read) return false;
  int c = ReadTextChar(stream);
  while (IsSpace(c)) c = ReadTextChar(stream);
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = ReadTextChar(stream);
  }
  if (!IsDigit(c)) {
    if (c != kEndOfText) stream->unreadChar = c;
    return false;
  }
  // MapNumbersSaturate: digits past the 32-bit range are still consumed; the
  // value saturates.
  constexpr int64_t kSaturated = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  while (IsDigit(c)) {
    if (magnitude < kSaturated) magnitude = magnitude * 10 + (c - '0');
    c = ReadTextChar(stream);
  }
  if (c != kEndOfText) stream->unreadChar = c;
  if (magnitude > kSaturated) magnitude = kSaturated;
  if (negative) {
    *value = magnitude == kSaturated ? INT32_MIN : static_cast<int32_t>(-magnitude);
  } else {
    *value = magnitude >= kSaturated ? INT32_MAX : static_cast<int32_t>(magnitude);
  }
  return true;
}

bool WriteText(TextStream* stream, const char* text, size_t length) {
  if (!IsWriting(stream)) return false;
  if (text == nullptr && length > 0) {
    stream->writeFailed = true;
    return false;
  }
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n' && !PutByte(stream, '\r')) return false;
    if (!PutByte(stream, static_cast<unsigned char>(text[i]))) return false;
  }
  return !stream->writeFailed;
}

bool CloseTextStream(TextStream* stream) {
  if (stream == nullptr || stream->mode == StreamMode::Closed) return false;
  if (stream->mode == StreamMode::Replace) {
    AbandonReplacingFile(&stream->replacement);
    GiveBackStream(stream);
    return false;
  }
  bool ok = true;
  if (stream->mode == StreamMode::Write) ok = FlushBuffer(stream);
  if (!CloseOsFile(stream->file)) ok = false;
  ok = ok && !stream->writeFailed;
  GiveBackStream(stream);
  return ok;
}

TextStream* OpenTextStreamForReplace(const char* path) {
  TextStream* stream = TakeStream(StreamMode::Replace, kNoOsFile);
  if (stream == nullptr) return nullptr;
  if (!BeginReplacingFile(path, &stream->replacement)) {
    GiveBackStream(stream);
    return nullptr;
  }
  stream->file = stream->replacement.file;
  return stream;
}

bool CommitTextStream(TextStream* stream) {
  if (stream == nullptr || stream->mode == StreamMode::Closed) return false;
  if (stream->mode != StreamMode::Replace) {
    CloseTextStream(stream);
    return false;
  }
  if (!FlushBuffer(stream)) {
    AbandonReplacingFile(&stream->replacement);
    GiveBackStream(stream);
    return false;
  }
  bool committed = FinishReplacingFile(&stream->replacement);
  GiveBackStream(stream);
  if (committed && persistHook != nullptr) persistHook(stream->replacement.target);
  return committed;
}

void LimitTextReading(TextStream* stream, size_t bytes) {
  if (stream == nullptr || stream->mode != StreamMode::Read) return;
  stream->readBudget = bytes;
  stream->budgetSpent = false;
}

bool TextReadingLimitMet(const TextStream* stream) {
  return stream != nullptr && stream->mode == StreamMode::Read && stream->budgetSpent;
}

bool TextReadFailed(const TextStream* stream) { return stream != nullptr && stream->readFailed; }

void UsePersistHook(PersistHook hook) { persistHook = hook; }

void InjectTextWriteFailure(long bytesBeforeFailure) { writeBudget = bytesBeforeFailure < 0 ? -1 : bytesBeforeFailure; }
