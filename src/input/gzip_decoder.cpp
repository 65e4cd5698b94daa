// gzip through zlib's inflate, loaded on first use.
#include <zlib.h>

#include "base/shared_library.h"
#include "input/decoder_setup.h"
#include "input/stream_decoder.h"

namespace {

// The zlib functions the decoder calls.
struct CZlib {
  decltype(&::inflateInit2_) inflateInit2_;
  decltype(&::inflate) inflate;
  decltype(&::inflateReset) inflateReset;
  decltype(&::inflateEnd) inflateEnd;
};

const CLoadedTable<CZlib>& zlib() {
  static const CLoadedTable<CZlib> table = loadFunctionTable<CZlib>("libz.so.1", [](CSharedLibrary& library, CZlib& z) {
    library.bind(z.inflateInit2_, "inflateInit2_");
    library.bind(z.inflate, "inflate");
    library.bind(z.inflateReset, "inflateReset");
    library.bind(z.inflateEnd, "inflateEnd");
  });
  return table;
}

// 15 bits of window, + 16: gzip wrapping only (no zlib or raw deflate).
constexpr int kGzipWindowBits = 15 + 16;

class CGzipDecoder final : public CStreamDecoder {
 public:
  explicit CGzipDecoder(const CZlib& z) : m_z(z) {}
  ~CGzipDecoder() override {
    if (m_bStarted) m_z.inflateEnd(&m_stream);
  }

  // Z_OK, or zlib's error.
  int start() {
    const int result = m_z.inflateInit2_(&m_stream, kGzipWindowBits, ZLIB_VERSION, static_cast<int>(sizeof m_stream));
    m_bStarted = result == Z_OK;
    return result;
  }

  EResult decode(const unsigned char* in, size_t inSize, size_t& consumed, unsigned char* out, size_t outSize,
                 size_t& produced, bool) override {
    // zlib counts in 32 bits: larger pieces go through in several calls.
    while (inSize > 0 || outSize > 0) {
      if (m_bMemberEnded) {
        // Zeros after a member are padding, which gzip -d passes over.
        size_t zeros = 0;
        while (zeros < inSize && in[zeros] == 0) ++zeros;
        consumed += zeros;
        in += zeros;
        inSize -= zeros;
        if (inSize == 0) return EResult::Ok;
        if (zeros > 0) m_bPadded = true;
        // Past padding, anything is garbage; gzip -d warns and stops there.
        if (m_bPadded) return damaged("trailing garbage after the padding");
        // Another member follows: it starts afresh, as gzip -d reads it.
        if (m_z.inflateReset(&m_stream) != Z_OK) return damaged("cannot start the next member");
        m_bMemberEnded = false;
      }
      const uInt inPiece = static_cast<uInt>(inSize < kPiece ? inSize : kPiece);
      const uInt outPiece = static_cast<uInt>(outSize < kPiece ? outSize : kPiece);
      m_stream.next_in = const_cast<Bytef*>(in);
      m_stream.avail_in = inPiece;
      m_stream.next_out = out;
      m_stream.avail_out = outPiece;
      const int result = m_z.inflate(&m_stream, Z_NO_FLUSH);
      const size_t took = inPiece - m_stream.avail_in;
      const size_t wrote = outPiece - m_stream.avail_out;
      consumed += took;
      produced += wrote;
      in += took;
      inSize -= took;
      out += wrote;
      outSize -= wrote;
      if (result == Z_STREAM_END) {
        m_bMemberEnded = true;
        continue;
      }
      if (result == Z_MEM_ERROR) return EResult::NoMemory;
      if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_STREAM_ERROR)
        return damaged(m_stream.msg != nullptr ? m_stream.msg : "invalid data");
      // Z_OK or Z_BUF_ERROR: stopped for want of input or room.
      if (took == 0 && wrote == 0) return EResult::Ok;
    }
    return EResult::Ok;
  }

  bool complete() const override { return m_bMemberEnded; }

 private:
  static constexpr size_t kPiece = size_t{1} << 30;
  const CZlib& m_z;
  z_stream m_stream{};
  bool m_bStarted = false;
  bool m_bMemberEnded = false;
  bool m_bPadded = false;  // zeros came after the last member
};

}  // namespace

std::unique_ptr<CStreamDecoder> createGzipDecoder(std::string& reason, bool& outOfMemory) {
  auto start = [](CGzipDecoder& decoder, bool& outOfMemory) -> std::string {
    const int started = decoder.start();
    outOfMemory = started == Z_MEM_ERROR;
    return started == Z_OK ? "" : "zlib cannot be set up";
  };
  return makeStartedDecoder<CGzipDecoder>(zlib(), start, reason, outOfMemory);
}
