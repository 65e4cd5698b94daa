// Decoders of compressed streams (gzip, bzip2, xz, zstd), told apart by
// their first bytes. Each format's library is loaded when the first input
// of that format is met.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

enum class ECompression { None, Gzip, Bzip2, Xz, Zstd };

// The most bytes detectCompression looks at.
inline constexpr size_t kCompressionMagicBytes = 6;

// The format whose magic the stream's first bytes (`size` of them, fewer
// when the stream is that short) begin with; None for anything else,
// an XML document included (no magic is a possible start of one).
ECompression detectCompression(const unsigned char* bytes, size_t size);

// The format's name in messages: "gzip", "bzip2", "xz", "zstd".
const char* compressionName(ECompression format);

// Turns one compressed stream into its decoded bytes, piece by piece, with
// nothing held but the format's own state (at most kDecoderMemoryLimit).
// Several gzip members, bzip2 streams, xz streams or zstd frames in a row
// decode as one stream, the members' bytes one after another.
class CStreamDecoder {
 public:
  enum class EResult {
    Ok,        // progress, or none possible without more input or room
    Damaged,   // the data is not valid: reason()
    NoMemory,  // the decoder could not get its memory
  };

  // The most memory a decoder may take for its window (a stream that asks
  // for more is refused as damaged, with the decoder's reason).
  static constexpr size_t kDecoderMemoryLimit = size_t{256} << 20;

  virtual ~CStreamDecoder() = default;
  CStreamDecoder(const CStreamDecoder&) = delete;
  CStreamDecoder& operator=(const CStreamDecoder&) = delete;

  // Decodes from the `inSize` bytes at `in` into the `outSize` bytes of
  // room at `out`, adding what it took to `consumed` and what it wrote to
  // `produced`. `last`: no input follows these bytes. A call that neither
  // takes nor writes a byte with room left needs more input (or, with
  // `last`, the stream is over: see complete()).
  virtual EResult decode(const unsigned char* in, size_t inSize, size_t& consumed, unsigned char* out, size_t outSize,
                         size_t& produced, bool last) = 0;
  // True when the input so far ends where a member (frame, stream) ends.
  virtual bool complete() const = 0;
  // Why the data was refused (the library's own words).
  const std::string& reason() const { return m_szReason; }

 protected:
  CStreamDecoder() = default;
  EResult damaged(std::string reason) {
    m_szReason = std::move(reason);
    return EResult::Damaged;
  }
  std::string m_szReason;
};

// A decoder for `format` (not None), owned by the caller; null with the
// reason when its library cannot be loaded or it cannot be set up, and
// `outOfMemory` set when that was for want of memory.
std::unique_ptr<CStreamDecoder> createStreamDecoder(ECompression format, std::string& reason, bool& outOfMemory);

// The decoders of each format (stream_decoder.cpp chooses among them).
std::unique_ptr<CStreamDecoder> createGzipDecoder(std::string& reason, bool& outOfMemory);
std::unique_ptr<CStreamDecoder> createBzip2Decoder(std::string& reason, bool& outOfMemory);
std::unique_ptr<CStreamDecoder> createXzDecoder(std::string& reason, bool& outOfMemory);
std::unique_ptr<CStreamDecoder> createZstdDecoder(std::string& reason, bool& outOfMemory);
