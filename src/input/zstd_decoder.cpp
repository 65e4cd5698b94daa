// zstd through libzstd, loaded on first use.
#include <zstd.h>
#include <zstd_errors.h>

#include <new>

#include "input/shared_library.h"
#include "input/stream_decoder.h"

namespace {

struct CZstdLibrary {
  decltype(&::ZSTD_createDStream) create = nullptr;
  decltype(&::ZSTD_freeDStream) free = nullptr;
  decltype(&::ZSTD_DCtx_setParameter) setParameter = nullptr;
  decltype(&::ZSTD_decompressStream) decompress = nullptr;
  decltype(&::ZSTD_isError) isError = nullptr;
  decltype(&::ZSTD_getErrorName) errorName = nullptr;
  decltype(&::ZSTD_getErrorCode) errorCode = nullptr;
  bool loaded = false;
  std::string failure;
};

const CZstdLibrary& zstd() {
  static const CZstdLibrary library = [] {
    CZstdLibrary z;
    z.loaded = loadLibraryFunctions(
        "libzstd.so.1",
        {libraryFunction("ZSTD_createDStream", z.create), libraryFunction("ZSTD_freeDStream", z.free),
         libraryFunction("ZSTD_DCtx_setParameter", z.setParameter),
         libraryFunction("ZSTD_decompressStream", z.decompress), libraryFunction("ZSTD_isError", z.isError),
         libraryFunction("ZSTD_getErrorName", z.errorName), libraryFunction("ZSTD_getErrorCode", z.errorCode)},
        z.failure);
    return z;
  }();
  return library;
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
  outOfMemory = false;
  const CZstdLibrary& z = zstd();
  if (!z.loaded) {
    reason = z.failure;
    return nullptr;
  }
  std::unique_ptr<CZstdDecoder> decoder(new (std::nothrow) CZstdDecoder(z));
  if (decoder == nullptr || !decoder->start(outOfMemory)) {
    outOfMemory = outOfMemory || decoder == nullptr;
    reason = outOfMemory ? "out of memory" : "libzstd cannot be set up";
    return nullptr;
  }
  return decoder;
}
