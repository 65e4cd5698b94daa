// zstd through libzstd, loaded on first use.
#include <zstd.h>
#include <zstd_errors.h>

#include "base/shared_library.h"
#include "input/decoder_setup.h"
#include "input/stream_decoder.h"

namespace {

// The libzstd functions the decoder calls.
struct CZstdLibrary {
  decltype(&::ZSTD_createDStream) create;
  decltype(&::ZSTD_freeDStream) free;
  decltype(&::ZSTD_DCtx_setParameter) setParameter;
  decltype(&::ZSTD_decompressStream) decompress;
  decltype(&::ZSTD_isError) isError;
  decltype(&::ZSTD_getErrorName) errorName;
  decltype(&::ZSTD_getErrorCode) errorCode;
};

const CLoadedTable<CZstdLibrary>& zstd() {
  static const CLoadedTable<CZstdLibrary> table =
      loadFunctionTable<CZstdLibrary>("libzstd.so.1", [](CSharedLibrary& library, CZstdLibrary& z) {
        library.bind(z.create, "ZSTD_createDStream");
        library.bind(z.free, "ZSTD_freeDStream");
        library.bind(z.setParameter, "ZSTD_DCtx_setParameter");
        library.bind(z.decompress, "ZSTD_decompressStream");
        library.bind(z.isError, "ZSTD_isError");
        library.bind(z.errorName, "ZSTD_getErrorName");
        library.bind(z.errorCode, "ZSTD_getErrorCode");
      });
  return table;
}

// The window bound that kDecoderMemoryLimit allows, as a power of two.
constexpr int windowLogFor(size_t bytes) {
  int log = 0;
  while ((size_t{1} << (log + 1)) <= bytes) ++log;
  return log;
}

class CZstdDecoder final : public CStreamDecoder {
 public:
  explicit CZstdDecoder(const CZstdLibrary& z) : m_z(z) {}
  ~CZstdDecoder() override { m_z.free(m_pStream); }

  // False when the stream cannot be made (outOfMemory: for want of memory).
  bool start(bool& outOfMemory) {
    m_pStream = m_z.create();
    outOfMemory = m_pStream == nullptr;
    if (m_pStream == nullptr) return false;
    return !m_z.isError(m_z.setParameter(m_pStream, ZSTD_d_windowLogMax, windowLogFor(kDecoderMemoryLimit)));
  }

  EResult decode(const unsigned char* in, size_t inSize, size_t& consumed, unsigned char* out, size_t outSize,
                 size_t& produced, bool) override {
    // Frames one after another (and skippable frames) go through as one
    // stream, as zstd -d reads them.
    ZSTD_inBuffer input{in, inSize, 0};
    ZSTD_outBuffer output{out, outSize, 0};
    const size_t result = m_z.decompress(m_pStream, &output, &input);
    consumed += input.pos;
    produced += output.pos;
    if (m_z.isError(result)) {
      if (m_z.errorCode(result) == ZSTD_error_memory_allocation) return EResult::NoMemory;
      return damaged(m_z.errorName(result));
    }
    if (input.pos > 0 || output.pos > 0) m_bFrameEnded = result == 0;
    return EResult::Ok;
  }

  // 0 from the last call that moved: a frame ended and all of it is out.
  bool complete() const override { return m_bFrameEnded; }

 private:
  const CZstdLibrary& m_z;
  ZSTD_DStream* m_pStream = nullptr;
  bool m_bFrameEnded = false;
};

}  // namespace

std::unique_ptr<CStreamDecoder> createZstdDecoder(std::string& reason, bool& outOfMemory) {
  auto start = [](CZstdDecoder& decoder, bool& outOfMemory) -> std::string {
    return decoder.start(outOfMemory) ? "" : "libzstd cannot be set up";
  };
  return makeStartedDecoder<CZstdDecoder>(zstd(), start, reason, outOfMemory);
}
