/*
 * Puts decompression between a source manager and the caller of Read. The first Read after Open
 * takes a few bytes from the source and settles the format. From then on reads either hand out
 * those bytes and go straight to the source, or run a loop that feeds m_pInput to the decoder and
 * refills it when it is used up. Source failures are passed on without being recorded, while
 * decoding failures are kept and repeated until Close, which also readies the object for another
 * Open.
 */
#include "input/decoding_file_manager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "base/error_codes.h"
#include "base/log.h"

CXmlDecodingFileManager::CXmlDecodingFileManager(std::unique_ptr<CXmlFileManager> source)
    : m_pSource(std::move(source)) {}

CXmlDecodingFileManager::~CXmlDecodingFileManager() { Close(); }

int CXmlDecodingFileManager::Open(const char* name) {
  Close();
  m_szName = name != nullptr ? name : "";
  m_pSource->setUserData(getUserData());
  m_pSource->setThreadsFrom(m_nThreadsFrom);
  if (!m_pSource->Open(name)) {
    m_szErrorText = m_pSource->getErrorText();
    return 0;
  }
  return 1;
}

// The cancel flag is not reset, so a cancelled manager is still cancelled when opened again.
int CXmlDecodingFileManager::Close() {
  m_pDecoder.reset();
  m_pInput.reset();
  m_bSniffed = false;
  m_eFormat = ECompression::None;
  m_nInputSize = 0;
  m_nInputTaken = 0;
  m_bSourceEnded = false;
  m_nConsumed = 0;
  m_bFailed = false;
  m_nFailureCode = 0;
  m_szFailure.clear();
  return m_pSource->Close();
}

int64_t CXmlDecodingFileManager::getSourceBytesConsumed() const {
  return m_eFormat == ECompression::None ? -1 : m_nConsumed;
}

// The source is a manager with a flag of its own, so it is looked at after each source read. The
// flag is only raised here, never lowered.
void CXmlDecodingFileManager::noteCancel() {
  if (m_pSource->isCancelled()) setCancelled(1);
}

int CXmlDecodingFileManager::failFromSource() {
  m_szErrorText = m_pSource->getErrorText();
  return 0;
}

int CXmlDecodingFileManager::fail(int32_t code, const std::string& reason) {
  m_bFailed = true;
  m_nFailureCode = code;
  m_szFailure = reason;
  return failRecorded();
}

int CXmlDecodingFileManager::failRecorded() {
  m_szErrorText = m_szFailure;
  // Set again on every failing read, since the thread's code is shared with other managers and may
  // have changed.
  setResourceError(m_nFailureCode);
  logError(0, "CXmlDecodingFileManager::Read",
           m_nFailureCode == kErrorOutOfMemory ? "Out of memory" : "Bad compressed data");
  return 0;
}

void CXmlDecodingFileManager::noteDecodingFault(CStreamDecoder::EResult result, const std::string& reason) {
  m_bFailed = true;
  const std::string format = compressionName(m_eFormat);
  if (result == CStreamDecoder::EResult::NoMemory) {
    m_nFailureCode = kErrorOutOfMemory;
    m_szFailure = "out of memory";
  } else if (!reason.empty()) {
    m_nFailureCode = kErrorCompressedData;
    m_szFailure = format + " data damaged at compressed byte " + std::to_string(m_nConsumed) + ": " + reason;
  } else {
    m_nFailureCode = kErrorCompressedData;
    m_szFailure = format + " data cut short after " + std::to_string(m_nConsumed) + " compressed bytes";
  }
}

int CXmlDecodingFileManager::sniff() {
  m_bSniffed = true;
  // Full size although only the first bytes are read now: refillInput reuses the buffer.
  m_pInput.reset(new (std::nothrow) unsigned char[kInputSize + 1]);
  if (m_pInput == nullptr) return fail(kErrorOutOfMemory, "out of memory");
  int got = 0;
  const int read = m_pSource->Read(reinterpret_cast<char*>(m_pInput.get()), kCompressionMagicBytes, got);
  noteCancel();
  if (!read) return failFromSource();
  m_nInputSize = static_cast<size_t>(got);
  // A short input gives fewer bytes, hence the count. The bytes stay in m_pInput, to be passed on
  // or decoded first.
  m_eFormat = detectCompression(m_pInput.get(), m_nInputSize);
  if (m_eFormat == ECompression::None) return 1;
  std::string reason;
  bool outOfMemory = false;
  m_pDecoder = createStreamDecoder(m_eFormat, reason, outOfMemory);
  if (m_pDecoder != nullptr) return 1;
  if (outOfMemory) return fail(kErrorOutOfMemory, "out of memory");
  return fail(kErrorCompressedData, std::string("cannot decode ") + compressionName(m_eFormat) + " data: " + reason);
}

int CXmlDecodingFileManager::Read(char* buffer, int capacity, int& count) {
  count = 0;
  pumpMessages();
  if (m_bFailed) return failRecorded();
  if (!m_bSniffed && !sniff()) return 0;
  if (m_eFormat != ECompression::None) return readDecoded(buffer, capacity, count);

  // Uncompressed: the first bytes, then the source's own reads.
  int delivered = 0;
  // A small capacity spreads these bytes over several reads: with 6 held and room for 4, this call
  // gives 4 and the next starts with the other 2.
  if (m_nInputTaken < m_nInputSize && capacity > 0) {
    const size_t n = std::min(m_nInputSize - m_nInputTaken, static_cast<size_t>(capacity));
    std::memcpy(buffer, m_pInput.get() + m_nInputTaken, n);
    m_nInputTaken += n;
    delivered = static_cast<int>(n);
    if (m_nInputTaken == m_nInputSize) m_pInput.reset();
  }
  // A cancel while the first bytes were read ends the read there: the
  // source has already seen the signal and would wait again.
  if (delivered < capacity && !isCancelled()) {
    int got = 0;
    const int read = m_pSource->Read(buffer + delivered, capacity - delivered, got);
    noteCancel();
    // A failure after the first bytes comes on the next call.
    if (!read && delivered == 0) return failFromSource();
    if (read) delivered += got;
  }
  count = delivered;
  return 1;
}

// Overwrites m_pInput from the start, so it may be called only when all of it has been taken.
CXmlDecodingFileManager::ERefill CXmlDecodingFileManager::refillInput() {
  m_nInputTaken = 0;
  m_nInputSize = 0;
  int got = 0;
  const int read = m_pSource->Read(reinterpret_cast<char*>(m_pInput.get()), kInputSize, got);
  noteCancel();
  if (!read) return ERefill::Failed;
  m_nInputSize = static_cast<size_t>(got);
  if (got > 0) return ERefill::Filled;
  if (isCancelled()) return ERefill::Cancelled;
  // Reached only by an empty read without a cancel; taking a cancelled one for the end could
  // report the stream as cut short.
  m_bSourceEnded = true;
  return ERefill::Filled;
}

int CXmlDecodingFileManager::readDecoded(char* buffer, int capacity, int& count) {
  const size_t wanted = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  unsigned char* out = reinterpret_cast<unsigned char*>(buffer);
  size_t delivered = 0;
  while (delivered < wanted && !m_bFailed) {
    // True only after an empty refill, so the decoder learns of the end in a call without input.
    const bool last = m_bSourceEnded && m_nInputTaken == m_nInputSize;
    size_t consumed = 0;
    size_t produced = 0;
    const CStreamDecoder::EResult result =
        m_pDecoder->decode(m_pInput.get() + m_nInputTaken, m_nInputSize - m_nInputTaken, consumed, out + delivered,
                           wanted - delivered, produced, last);
    m_nInputTaken += consumed;
    m_nConsumed += static_cast<int64_t>(consumed);
    delivered += produced;
    if (result != CStreamDecoder::EResult::Ok) {
      noteDecodingFault(result, m_pDecoder->reason());
    } else if (consumed > 0 || produced > 0) {
      // Any progress means another try before refilling, as the decoder may still hold output for
      // input it has taken.
      continue;
    } else if (last) {
      // All input is used and nothing more comes out: this is a proper end only if the decoder
      // finished its stream.
      if (!m_pDecoder->complete()) noteDecodingFault(result, "");
      break;
    } else if (m_nInputTaken < m_nInputSize) {
      // Input and room, and no progress: nothing more can be decoded.
      noteDecodingFault(CStreamDecoder::EResult::Damaged, "the decoder stopped");
    } else {
      const ERefill refill = refillInput();
      // Cancelled: what was decoded goes out, and the analyser sees the flag.
      if (refill == ERefill::Cancelled) break;
      if (refill == ERefill::Failed) {
        if (delivered == 0) return failFromSource();
        break;  // the source fails again on the next call
      }
    }
  }
  // The bytes decoded before a fault go out first; the failure on the next
  // call.
  if (m_bFailed && delivered == 0) return failRecorded();
  count = static_cast<int>(delivered);
  return 1;
}

int CXmlDecodingFileManager::findDecodingFault() {
  // Also true before the first Read, so the format must have been settled by then.
  if (m_eFormat == ECompression::None) return 0;
  std::unique_ptr<char[]> scratch(new (std::nothrow) char[kInputSize]);
  if (scratch == nullptr) return 0;
  for (;;) {
    int count = 0;
    // A source failure leaves m_bFailed false and lack of memory has another code, so both give 0.
    if (!Read(scratch.get(), kInputSize, count)) return m_bFailed && m_nFailureCode == kErrorCompressedData;
    if (count == 0 || isCancelled()) return 0;
  }
}
