// bzip2 through libbz2, loaded on first use.
#include <bzlib.h>

#include "base/shared_library.h"
#include "input/decoder_setup.h"
#include "input/stream_decoder.h"

namespace {

// The libbz2 functions the decoder calls.
struct CBzip2Library {
  decltype(&::BZ2_bzDecompressInit) init;
  decltype(&::BZ2_bzDecompress) decompress;
  decltype(&::BZ2_bzDecompressEnd) end;
};

const CLoadedTable<CBzip2Library>& bzip2() {
  static const CLoadedTable<CBzip2Library> table =
      loadFunctionTable<CBzip2Library>("libbz2.so.1.0", [](CSharedLibrary& library, CBzip2Library& b) {
        library.bind(b.init, "BZ2_bzDecompressInit");
        library.bind(b.decompress, "BZ2_bzDecompress");
        library.bind(b.end, "BZ2_bzDecompressEnd");
      });
  return table;
}

// libbz2 names its failures by code only.
const char* bzip2Reason(int code) {
  switch (code) {
    case BZ_DATA_ERROR:
      return "data integrity error (BZ_DATA_ERROR)";
    case BZ_DATA_ERROR_MAGIC:
      return "not bzip2 data (BZ_DATA_ERROR_MAGIC)";
    case BZ_PARAM_ERROR:
      return "invalid parameter (BZ_PARAM_ERROR)";
    case BZ_SEQUENCE_ERROR:
      return "call out of sequence (BZ_SEQUENCE_ERROR)";
    case BZ_CONFIG_ERROR:
      return "library built wrongly (BZ_CONFIG_ERROR)";
    default:
      return "decoder error";
  }
}

class CBzip2Decoder final : public CStreamDecoder {
 public:
  explicit CBzip2Decoder(const CBzip2Library& b) : m_b(b) {}
  ~CBzip2Decoder() override {
    // Only a stream that init accepted may be ended; after a failed restart the flag is false, so
    // nothing is freed twice.
    if (m_bStarted) m_b.end(&m_stream);
  }

  int start() {
    // Zeroed allocator fields make libbz2 use malloc and free. This also drops pointers left from
    // an earlier stream, which decode() has ended by then.
    m_stream = bz_stream{};
    const int result = m_b.init(&m_stream, 0, 0);
    m_bStarted = result == BZ_OK;
    return result;
  }

  EResult decode(const unsigned char* in, size_t inSize, size_t& consumed, unsigned char* out, size_t outSize,
                 size_t& produced, bool) override {
    // Goes on while either side has something left: libbz2 can hold decoded bytes after taking the
    // last input, and a full output can still leave the stream's trailer to be read.
    while (inSize > 0 || outSize > 0) {
      // bz_stream counts in unsigned int, so sizes are cut to 1 GiB a call: 2.5 GiB of input takes
      // at least three calls.
      const unsigned inPiece = static_cast<unsigned>(inSize < kPiece ? inSize : kPiece);
      const unsigned outPiece = static_cast<unsigned>(outSize < kPiece ? outSize : kPiece);
      if (m_bStreamEnded) {
        // Another stream follows (files joined with cat): it starts afresh,
        // as bzip2 -d reads it.
        if (inPiece == 0) return EResult::Ok;
        // The ended stream still owns its memory, and start() would overwrite the pointer to it.
        m_b.end(&m_stream);
        m_bStarted = false;
        const int restarted = start();
        if (restarted == BZ_MEM_ERROR) return EResult::NoMemory;
        if (restarted != BZ_OK) return damaged(bzip2Reason(restarted));
        m_bStreamEnded = false;
      }
      m_stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
      m_stream.avail_in = inPiece;
      m_stream.next_out = reinterpret_cast<char*>(out);
      m_stream.avail_out = outPiece;
      const int result = m_b.decompress(&m_stream);
      const size_t took = inPiece - m_stream.avail_in;
      const size_t wrote = outPiece - m_stream.avail_out;
      consumed += took;
      produced += wrote;
      in += took;
      inSize -= took;
      out += wrote;
      outSize -= wrote;
      // Tested before the error codes, as BZ_STREAM_END is not BZ_OK either. If input is left, the
      // next round starts a new stream.
      if (result == BZ_STREAM_END) {
        m_bStreamEnded = true;
        continue;
      }
      if (result == BZ_MEM_ERROR) return EResult::NoMemory;
      if (result != BZ_OK) return damaged(bzip2Reason(result));
      // libbz2 answers BZ_OK when it lacks input or room; without this return the loop would
      // repeat the same call forever.
      if (took == 0 && wrote == 0) return EResult::Ok;
    }
    return EResult::Ok;
  }

  // False again once a further stream starts, so input that stops inside the second of two joined
  // streams does not count as complete.
  bool complete() const override { return m_bStreamEnded; }

 private:
  static constexpr size_t kPiece = size_t{1} << 30;
  const CBzip2Library& m_b;
  bz_stream m_stream{};
  bool m_bStarted = false;
  bool m_bStreamEnded = false;
};

}  // namespace

std::unique_ptr<CStreamDecoder> createBzip2Decoder(std::string& reason, bool& outOfMemory) {
  auto start = [](CBzip2Decoder& decoder, bool& outOfMemory) -> std::string {
    const int started = decoder.start();
    outOfMemory = started == BZ_MEM_ERROR;
    // BZ_MEM_ERROR yields "decoder error" here, but makeStartedDecoder looks at the flag first and
    // reports "out of memory".
    return started == BZ_OK ? "" : bzip2Reason(started);
  };
  return makeStartedDecoder<CBzip2Decoder>(bzip2(), start, reason, outOfMemory);
}
