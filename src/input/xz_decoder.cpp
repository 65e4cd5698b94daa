// xz through liblzma, loaded on first use.
#include <lzma.h>

#include "base/shared_library.h"
#include "input/decoder_setup.h"
#include "input/stream_decoder.h"

namespace {

// The liblzma functions the decoder calls.
struct CLzmaLibrary {
  decltype(&::lzma_stream_decoder) streamDecoder;
  decltype(&::lzma_code) code;
  decltype(&::lzma_end) end;
};

// The table is a function-local static, so the library is looked up at the first call and the
// outcome kept for later ones. The reference stays good until the program exits, which matters
// because each decoder holds on to the table.
const CLoadedTable<CLzmaLibrary>& lzma() {
  static const CLoadedTable<CLzmaLibrary> table =
      loadFunctionTable<CLzmaLibrary>("liblzma.so.5", [](CSharedLibrary& library, CLzmaLibrary& l) {
        library.bind(l.streamDecoder, "lzma_stream_decoder");
        library.bind(l.code, "lzma_code");
        library.bind(l.end, "lzma_end");
      });
  return table;
}

// liblzma names its failures by code only.
std::string lzmaReason(lzma_ret code) {
  switch (code) {
    case LZMA_DATA_ERROR:
      return "compressed data is corrupt";
    case LZMA_FORMAT_ERROR:
      return "file format not recognized";
    case LZMA_OPTIONS_ERROR:
      return "unsupported options";
    case LZMA_MEMLIMIT_ERROR:
      // Shifting right by 20 turns bytes into MiB: 1048576 would print as 1.
      return "the stream needs more than " + std::to_string(CStreamDecoder::kDecoderMemoryLimit >> 20) +
             " MiB of memory to decode";
    case LZMA_UNSUPPORTED_CHECK:
      return "unsupported integrity check";
    case LZMA_PROG_ERROR:
      return "invalid use of the decoder";
    default:
      return "decoder error " + std::to_string(static_cast<int>(code));
  }
}

class CXzDecoder final : public CStreamDecoder {
 public:
  explicit CXzDecoder(const CLzmaLibrary& l) : m_l(l) {}
  // Also runs when start() failed; lzma_end accepts a stream that still holds LZMA_STREAM_INIT.
  ~CXzDecoder() override { m_l.end(&m_stream); }

  lzma_ret start() {
    // Streams joined one after another (and the padding between them) are
    // read as xz -d reads them.
    return m_l.streamDecoder(&m_stream, kDecoderMemoryLimit, LZMA_CONCATENATED);
  }

  EResult decode(const unsigned char* in, size_t inSize, size_t& consumed, unsigned char* out, size_t outSize,
                 size_t& produced, bool last) override {
    // Once the end is reached, further calls take and produce nothing and leave both counts alone.
    if (m_bEnded) return EResult::Ok;
    m_stream.next_in = in;
    m_stream.avail_in = inSize;
    m_stream.next_out = out;
    m_stream.avail_out = outSize;
    // In concatenated mode liblzma reports LZMA_STREAM_END only under LZMA_FINISH, so last must be
    // true for the final input or m_bEnded stays false.
    const lzma_ret result = m_l.code(&m_stream, last ? LZMA_FINISH : LZMA_RUN);
    // Both counts are added to, not set, and before the result is judged, so bytes decoded ahead
    // of an error still count. With inSize 100 and 30 left over, consumed grows by 70.
    consumed += inSize - m_stream.avail_in;
    produced += outSize - m_stream.avail_out;
    switch (result) {
      case LZMA_OK:
      case LZMA_BUF_ERROR:  // no progress possible: more input needed
        return EResult::Ok;
      case LZMA_STREAM_END:
        m_bEnded = true;
        return EResult::Ok;
      case LZMA_MEM_ERROR:
        return EResult::NoMemory;
      default:
        return damaged(lzmaReason(result));
    }
  }

  // With concatenated streams, liblzma knows the end only when told that no
  // input follows.
  bool complete() const override { return m_bEnded; }

 private:
  const CLzmaLibrary& m_l;
  lzma_stream m_stream = LZMA_STREAM_INIT;
  bool m_bEnded = false;
};

}  // namespace

std::unique_ptr<CStreamDecoder> createXzDecoder(std::string& reason, bool& outOfMemory) {
  auto start = [](CXzDecoder& decoder, bool& outOfMemory) -> std::string {
    const lzma_ret started = decoder.start();
    // Lack of memory is flagged apart from the text, since lzmaReason has no wording for it. An
    // empty string means the decoder started.
    outOfMemory = started == LZMA_MEM_ERROR;
    return started == LZMA_OK ? "" : lzmaReason(started);
  };
  return makeStartedDecoder<CXzDecoder>(lzma(), start, reason, outOfMemory);
}
