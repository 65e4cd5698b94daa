/*
 * Recognises a compressed stream by its first bytes and creates the matching decoder. The format
 * that detectCompression returns selects, in createStreamDecoder, the creation function that does
 * the work; ECompression::None yields no decoder, only a reason.
 */
#include "input/stream_decoder.h"

#include <cstring>

namespace {

bool startsWith(const unsigned char* bytes, size_t size, const char* magic, size_t length) {
  // The length test comes first so that memcmp never reads past a short input.
  return size >= length && std::memcmp(bytes, magic, length) == 0;
}

}  // namespace

ECompression detectCompression(const unsigned char* bytes, size_t size) {
  if (startsWith(bytes, size, "\x1f\x8b", 2)) return ECompression::Gzip;
  // "BZh" and the block size, 1 to 9 (hundreds of kilobytes).
  if (startsWith(bytes, size, "BZh", 3) && size >= 4 && bytes[3] >= '1' && bytes[3] <= '9') return ECompression::Bzip2;
  // The literal is split because \xfd7 would be read as one hex escape, and the length is explicit
  // because the magic includes a null byte.
  if (startsWith(bytes, size,
                 "\xfd"
                 "7zXZ\0",
                 6))
    return ECompression::Xz;
  if (startsWith(bytes, size, "\x28\xb5\x2f\xfd", 4)) return ECompression::Zstd;
  // A zstd skippable frame (magic 0x184D2A50 to 0x184D2A5F, little-endian)
  // may come before the first frame.
  if (size >= 4 && (bytes[0] & 0xf0) == 0x50 && bytes[1] == 0x2a && bytes[2] == 0x4d && bytes[3] == 0x18)
    return ECompression::Zstd;
  return ECompression::None;
}

const char* compressionName(ECompression format) {
  switch (format) {
    case ECompression::Gzip:
      return "gzip";
    case ECompression::Bzip2:
      return "bzip2";
    case ECompression::Xz:
      return "xz";
    case ECompression::Zstd:
      return "zstd";
    case ECompression::None:
      break;
  }
  return "uncompressed";
}

std::unique_ptr<CStreamDecoder> createStreamDecoder(ECompression format, std::string& reason, bool& outOfMemory) {
  // Cleared here so that the None case, which calls no creation function, also leaves it false.
  outOfMemory = false;
  switch (format) {
    case ECompression::Gzip:
      return createGzipDecoder(reason, outOfMemory);
    case ECompression::Bzip2:
      return createBzip2Decoder(reason, outOfMemory);
    case ECompression::Xz:
      return createXzDecoder(reason, outOfMemory);
    case ECompression::Zstd:
      return createZstdDecoder(reason, outOfMemory);
    case ECompression::None:
      break;
  }
  reason = "no decoder for uncompressed data";
  return nullptr;
}
