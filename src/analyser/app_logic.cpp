#include "analyser/app_logic.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analyser/event_queue.h"
#include "analyser/handlers.h"
#include "analyser/parse_events.h"
#include "analyser/value_records.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "input/file_manager.h"
#include "stats/markup_scanner.h"

const InterfaceId IID_IUnknown = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const InterfaceId IID_IAppLogic = {
    {0x7a, 0x3e, 0x51, 0x0c, 0x94, 0x2b, 0x4d, 0x6f, 0x8e, 0x13, 0x5a, 0xc7, 0x02, 0xd9, 0x61, 0xb4}};

namespace {
constexpr int kChunkSize = 1024;

// The line feeds of a chunk, up to its first 0 byte.
int32_t countLineFeeds(const char* chunk, int length) {
  const void* stop = std::memchr(chunk, '\0', static_cast<size_t>(length));
  const size_t n = stop != nullptr ? static_cast<size_t>(static_cast<const char*>(stop) - chunk)
                                   : static_cast<size_t>(length);
  size_t i = 0;
  int32_t total = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step, one byte counter per lane (at most 255 steps
  // before the lanes are summed), instead of widening every byte.
  const __m128i wanted = _mm_set1_epi8('\n');
  while (i + 16 <= n) {
    const size_t last = std::min(n, i + 255 * 16);
    __m128i lanes = _mm_setzero_si128();
    for (; i + 16 <= last; i += 16)
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + i)), wanted));
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    total += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
  }
#endif
  for (; i < n; ++i) total += chunk[i] == '\n' ? 1 : 0;
  return total;
}
}  // namespace

CAppLogic::CAppLogic() { initialize(); }

CAppLogic::~CAppLogic() { clearAnalysis(); }

void CAppLogic::initialize() {
  m_pRoot = nullptr;
  setUserData(0);
  // Every statistic starts at its reset value, so that a first input that
  // fails early still reports an empty analysis.
  resetStatistics();
}

int32_t CAppLogic::QueryInterface(const InterfaceId& iid, void** out) {
  if (std::memcmp(&iid, &IID_IUnknown, sizeof iid) == 0 || std::memcmp(&iid, &IID_IAppLogic, sizeof iid) == 0) {
    *out = this;
    AddRef();
    return 0;
  }
  *out = nullptr;
  return static_cast<int32_t>(0x80004002u);
}

int32_t CAppLogic::AddRef() { return ++m_nRefCount; }

int32_t CAppLogic::Release() {
  int32_t remaining = --m_nRefCount;
  if (remaining == 0) delete this;
  return remaining;
}

void CAppLogic::clearAnalysis() {
  delete m_pRoot;
  m_pRoot = nullptr;
  m_content.m_repeatedValueCounts.destroy();
  destroyStringList(m_spacing.m_prefixes);
}

void CAppLogic::countChunk(const char* chunk, int32_t length) {
  addLineFeeds(countLineFeeds(chunk, length));
  addAttributeSpacing(countAttributeSpacing(chunk));
}

void CAppLogic::takeChunk(const char* chunk, int32_t length) {
  if (m_pValueQueue != nullptr)
    recordRawChunk(*m_pValueQueue, chunk, length);
  else
    countChunk(chunk, length);
}

void CAppLogic::queueValue(CNode* node, const char* text, size_t length) {
  recordValue(*m_pValueQueue, node, text, length);
}

void CAppLogic::resetStatistics() {
  resetCounters();
  resetDepth();
  resetPatterns();
  resetSpacing();
  resetContentStats();
  resetStructureStats();
}

int CAppLogic::fail(int32_t code, std::string reason) {
  g_nLastError = code;
  m_failureReason = std::move(reason);
  return 0;
}

int CAppLogic::failOutOfMemory() {
  // The tree is what filled the memory: drop it, so that the dump, the report
  // (which then shows the counters of the part read and no structure) and the
  // next input have memory to work with.
  clearPendingContent();
  clearAnalysis();
  m_pRoot = new (std::nothrow) CElement(this, nullptr, "");
  return fail(4000, "out of memory");
}

void CAppLogic::runPostPasses() {
  computeNaming(m_pRoot);
  computeAttributes(m_pRoot);
  // Wide arithmetic, so that a count above 26,843,545 does not overflow.
  int32_t threshold = static_cast<int32_t>(static_cast<int64_t>(m_naming.m_nMaxCount) * 80 / 100);
  markFrequentNodes(m_pRoot, threshold);
  m_patterns.m_nPatterns = 0;
  countPatterns(m_pRoot, m_patterns.m_nPatterns);
  classifyValues(m_pRoot);
  computeRepeatRatios(m_pRoot);
}

int CAppLogic::process(const char* name) {
  int result = 1;
  m_failureReason.clear();
  clearAnalysis();
  resetStatistics();
  if (name == nullptr || name[0] == '\0') {
    logError(0, "CAppLogic::process", "Bad URL");
    return fail(4001, "empty input name");
  }
  m_pszInputName = name;
  m_bStop = 0;
  m_bOutOfMemory = 0;

  std::unique_ptr<CXmlFileManager> resourceManager(chooseResourceManager(name));
  if (!resourceManager) {
    logError(0, "CAppLogic::process, pResourceManager", "Out of memory");
    return fail(4000, "out of memory");
  }
  m_pRoot = new (std::nothrow) CElement(this, nullptr, "");
  if (m_pRoot == nullptr) {
    logError(0, "CAppLogic::process, m_pRoot", "Out of memory");
    return fail(4000, "out of memory");
  }
  resourceManager->setUserData(getUserData());
  if (!resourceManager->Open(name)) {
    logError(0, "CAppLogic::process, error in Resource manager\n", "");
    return fail(getResourceError(), resourceManager->getErrorText());
  }
  clearPendingContent();
  m_pCurrent = m_pRoot;
  // Three threads: this one reads and parses, the handlers build the tree on
  // a second one, and the values of the nodes are recorded on a third. The
  // tree and the statistics are this thread's again once both finished.
  CValueReplay valueReplay(*this);
  CEventQueue values([&valueReplay](const char* data, size_t size) { return valueReplay.replay(data, size); });
  // Unset however this call ends, once the tree's thread ended (declared
  // after the value queue, before the event queue).
  struct QueueInUse {
    CEventQueue*& slot;
    ~QueueInUse() { slot = nullptr; }
  } valueQueueInUse{m_pValueQueue};
  CEventReplay replay(*this);
  CEventQueue events([&replay](const char* data, size_t size) { return replay.replay(data, size); });
  if (!m_parser.create(&events)) {
    logError(0, "CAppLogic::process, m_parser", "Out of memory");
    return fail(4000, "out of memory");
  }
  values.start();
  m_pValueQueue = &values;
  events.start();

  bool parseError = false;
  bool readFailed = false;
  bool reachedEnd = false;
  bool outOfMemory = false;
  int64_t bytesRead = 0;
  if (m_pProgress != nullptr) m_pProgress->onInputStart(name, resourceManager->getExpectedSize());
  try {
    for (;;) {
      // Read straight into the parser's buffer; the 0 byte after the chunk
      // fits there too.
      char* chunk = m_parser.chunkBuffer(kChunkSize + 1);
      if (chunk == nullptr) {
        parseError = true;
        break;
      }
      int length = 0;
      if (!resourceManager->Read(chunk, kChunkSize, length)) {
        length = 0;
        readFailed = true;
      }
      if (length > 0) {
        bytesRead += length;
        if (m_pProgress != nullptr)
          m_pProgress->onInputProgress(bytesRead, resourceManager->getExpectedSize());
        chunk[length] = '\0';
        recordChunkStart(events, chunk, length);
      }
      if (length == 0) {
        // A read cut short by a cancel is no end of input.
        reachedEnd = !readFailed && !resourceManager->isCancelled();
        break;
      }
      if (resourceManager->isCancelled()) break;
      if (!m_parser.feed(length)) {
        parseError = true;
        break;
      }
      recordChunkEnd(events, length);
      // stop() came, or the replay stopped (stop() from a handler, or out of
      // memory): nothing more would be used.
      if (m_bStop || events.stopped()) break;
    }
    if (reachedEnd && !events.stopped() && !m_parser.finish()) {
      parseError = true;
      reachedEnd = false;
    }
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
    parseError = true;
  }
  events.finish();
  values.finish();
  m_pValueQueue = nullptr;
  if (outOfMemory) m_bOutOfMemory = 1;
  // Where the replay stopped, the analysis ended, whatever was read and
  // parsed after it: at the event that ran out of memory, or at the end of
  // the chunk in which stop() was called.
  if (m_bOutOfMemory) {
    parseError = true;
    readFailed = false;
    reachedEnd = false;
  } else if (events.stopped()) {
    parseError = false;
    readFailed = false;
    reachedEnd = false;
  }
  if (readFailed) {
    g_nLastError = getResourceError();
    logError(0, "CAppLogic::process", "");
  }

  if (m_pProgress != nullptr) m_pProgress->onInputEnd();

  // expat's own allocation failures are out of memory too, not a defect of
  // the document.
  if (parseError && m_parser.ranOutOfMemory()) m_bOutOfMemory = 1;
  if (parseError && m_bOutOfMemory) {
    m_parser.release();
    logError(0, "CAppLogic::process", "Out of memory");
    return failOutOfMemory();
  }
  if (parseError) {
    std::string line = std::string(m_parser.errorText()) + " at line " + std::to_string(m_parser.errorLine());
    logText(0, (line + "\n").c_str());
    g_nLastError = 4002;
    logError(0, "CAppLogic::process", "Error while parsing XML data");
    result = fail(5000 + m_parser.errorLine(), line);
  }
  m_parser.release();
  setFullStream(reachedEnd ? 1 : 0);

  if (!parseError) {
    try {
      runPostPasses();
    } catch (const std::bad_alloc&) {
      logError(0, "CAppLogic::process", "Out of memory");
      return failOutOfMemory();
    }
  }
  if (readFailed) result = fail(getResourceError(), resourceManager->getErrorText());
  return result;
}
