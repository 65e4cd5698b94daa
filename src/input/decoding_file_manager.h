// The layer every input is read through: a compressed input (gzip, bzip2,
// xz or zstd, told by its first bytes, whatever its name) is decoded as it
// is read; anything else passes through untouched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "input/file_manager.h"
#include "input/stream_decoder.h"

class CXmlDecodingFileManager : public CXmlFileManager {
 public:
  // Reads through `source`, which it owns.
  explicit CXmlDecodingFileManager(std::unique_ptr<CXmlFileManager> source);
  ~CXmlDecodingFileManager() override;

  // Opens the source (with this manager's user data and thread threshold);
  // fails as the source fails, with its reason and code.
  int Open(const char* name) override;
  // Delivers the decoded bytes of a compressed input, else the source's
  // own, with the source's promise: exactly capacity bytes, fewer only at
  // the end (or before a failure or a cancel). The first call looks at the
  // first bytes. The source's failures come through with its reason and
  // code; damaged data, a stream cut short and a decoder that cannot be
  // loaded fail with 4005 and a reason naming the format, the decoder's
  // words and the compressed offset ("gzip data damaged at compressed byte
  // 52: invalid block type", "xz data cut short after 900 compressed
  // bytes"), after the bytes decoded before the fault; every later read
  // fails the same way. A decoder without memory fails with 4000, "out of
  // memory".
  int Read(char* buffer, int capacity, int& count) override;
  int Close() override;

  // Decodes the rest of a compressed input to find damage in it.
  int findDecodingFault() override;

  // The source's size (for a compressed input, its compressed size).
  int64_t getExpectedSize() const override { return m_pSource->getExpectedSize(); }
  // For a compressed input, the compressed bytes taken from the source so
  // far; -1 otherwise (they are the bytes delivered).
  int64_t getSourceBytesConsumed() const override;

  // The manager the bytes come from.
  const CXmlFileManager& source() const { return *m_pSource; }
  // The format found by the first read (None before it).
  ECompression compression() const { return m_eFormat; }

 private:
  // Reads the first bytes and chooses: pass through, or decode. 0 when the
  // source failed or no decoder could be made.
  int sniff();
  enum class ERefill { Filled, Cancelled, Failed };
  // Refills the compressed input from the source (Filled also when the
  // source ended: m_bSourceEnded).
  ERefill refillInput();
  int readDecoded(char* buffer, int capacity, int& count);
  // Fails the read with the source's reason and code.
  int failFromSource();
  // Fails the read, and every later one, with `code` and `reason`.
  int fail(int32_t code, const std::string& reason);
  // Records the fault the decoder met (`reason` for damaged data, empty for
  // a stream cut short), to fail this read or, when it delivers bytes, the
  // next one.
  void noteDecodingFault(CStreamDecoder::EResult result, const std::string& reason);
  // Fails with the fault recorded.
  int failRecorded();
  // Takes the source's cancel flag.
  void noteCancel();

  // Compressed bytes are taken from the source in pieces of this size.
  static constexpr int kInputSize = 64 * 1024;

  std::unique_ptr<CXmlFileManager> m_pSource;
  bool m_bSniffed = false;
  ECompression m_eFormat = ECompression::None;
  std::unique_ptr<CStreamDecoder> m_pDecoder;
  // The source's bytes not yet passed on or decoded: the first bytes, then
  // each piece of compressed input (with room for the 0 byte the URL
  // manager writes behind a chunk).
  std::unique_ptr<unsigned char[]> m_pInput;
  size_t m_nInputSize = 0;
  size_t m_nInputTaken = 0;
  bool m_bSourceEnded = false;
  bool m_bSourceFailed = false;
  int64_t m_nConsumed = 0;  // compressed bytes given to the decoder
  bool m_bFailed = false;   // the decoding failed: every later read fails
  int32_t m_nFailureCode = 0;
  std::string m_szFailure;
};
