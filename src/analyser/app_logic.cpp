#include "analyser/app_logic.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "base/error_codes.h"
#include "base/log.h"
#include "base/work_beside.h"
#include "input/file_manager.h"
#include "model/value_classification.h"

const InterfaceId IID_IUnknown = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const InterfaceId IID_IAppLogic = {
    {0x7a, 0x3e, 0x51, 0x0c, 0x94, 0x2b, 0x4d, 0x6f, 0x8e, 0x13, 0x5a, 0xc7, 0x02, 0xd9, 0x61, 0xb4}};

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
  m_expandedNames.begin(false);  // it points into the tree
  delete m_pRoot;
  m_pRoot = nullptr;
  m_content.clearRepeatedValues();
  m_spacing.clearPrefixes();
}

void CAppLogic::resetStatistics() {
  m_stream.reset();
  m_patterns.reset();
  m_spacing.reset();
  m_content.reset();
  m_naming.reset();
  m_attributes.reset();
}

int CAppLogic::fail(int64_t code, std::string reason) {
  g_nLastError = code;
  m_failureReason = std::move(reason);
  return 0;
}

int CAppLogic::failOutOfMemory() {
  // The tree is what filled the memory: drop it, so that the dump, the report
  // (which then shows the counters of the part read and no structure) and the
  // next input have memory to work with.
  clearAnalysis();
  m_pRoot = new (std::nothrow) CElement(&m_pipeline, nullptr, "");
  return fail(kErrorOutOfMemory, "out of memory");
}

void CAppLogic::runPostPasses() {
  m_naming.computeNaming(m_pRoot);
  m_attributes.computeAttributes(m_pRoot);
  m_patterns.computePatterns(m_pRoot, m_naming.getMaxCount());
  classifyValues(m_pRoot);
  m_content.computeRepeatRatios(m_pRoot);
}

int CAppLogic::process(const char* name) {
  int result = 1;
  m_failureReason.clear();
  m_nBytesRead = 0;
  clearAnalysis();
  resetStatistics();
  if (name == nullptr || name[0] == '\0') {
    logError(0, "CAppLogic::process", "Bad URL");
    return fail(kErrorBadInput, "empty input name");
  }
  m_pszInputName = name;

  std::unique_ptr<CXmlFileManager> resourceManager(chooseResourceManager(name));
  if (!resourceManager) {
    logError(0, "CAppLogic::process, pResourceManager", "Out of memory");
    return fail(kErrorOutOfMemory, "out of memory");
  }
  m_pRoot = new (std::nothrow) CElement(&m_pipeline, nullptr, "");
  if (m_pRoot == nullptr) {
    logError(0, "CAppLogic::process, m_pRoot", "Out of memory");
    return fail(kErrorOutOfMemory, "out of memory");
  }
  // Without lists (a limit of 0) no values need keeping.
  m_pRoot->recordValueForms(m_bRecordValueForms,
                            m_nEnumerationLimit > 0 ? static_cast<uint32_t>(m_nEnumerationLimit) + 1 : 0);
  m_expandedNames.begin(m_bRecordValueForms);
  m_bDeclaredDoctype = false;
  resourceManager->setUserData(getUserData());
  resourceManager->setThreadsFrom(m_nThreadsFrom);
  if (!resourceManager->Open(name)) {
    logError(0, "CAppLogic::process, error in Resource manager\n", "");
    return fail(getResourceError(), resourceManager->getErrorText());
  }
  // From here until finish() the tree and the statistics are the analysis
  // threads' (see CAnalysisPipeline).
  const int64_t expectedSize = resourceManager->getExpectedSize();
  const bool threads = m_nThreadsFrom <= 0 || expectedSize < 0 || expectedSize >= m_nThreadsFrom;
  if (!m_pipeline.start(m_pRoot, threads, &m_expandedNames)) {
    logError(0, "CAppLogic::process, m_parser", "Out of memory");
    return fail(kErrorOutOfMemory, "out of memory");
  }

  bool parseError = false;
  // The input ended before the document did: a complete read that fails.
  bool endedEarly = false;
  bool readFailed = false;
  bool reachedEnd = false;
  bool outOfMemory = false;
  if (m_pProgress != nullptr) m_pProgress->onInputStart(name, resourceManager->getExpectedSize());
  try {
    for (;;) {
      // Read straight into the parser's buffer; the 0 byte after the chunk
      // fits there too.
      char* chunk = m_pipeline.chunkBuffer(m_nReadSize + 1);
      if (chunk == nullptr) {
        parseError = true;
        break;
      }
      int length = 0;
      if (!resourceManager->Read(chunk, m_nReadSize, length)) {
        length = 0;
        readFailed = true;
      }
      if (length > 0) {
        m_nBytesRead += length;
        if (m_pProgress != nullptr) {
          // A compressed input's progress is its compressed bytes against
          // its size.
          const int64_t consumed = resourceManager->getSourceBytesConsumed();
          m_pProgress->onInputProgress(consumed >= 0 ? consumed : m_nBytesRead, resourceManager->getExpectedSize());
        }
        chunk[length] = '\0';
      }
      if (length == 0) {
        // A read cut short by a cancel is no end of input.
        reachedEnd = !readFailed && !resourceManager->isCancelled();
        break;
      }
      if (resourceManager->isCancelled()) break;
      if (!m_pipeline.parse(chunk, length)) {
        parseError = true;
        break;
      }
      // stop() came, or the replay stopped (stop() from a handler, or out of
      // memory): nothing more would be used.
      if (m_pipeline.shouldStop()) break;
    }
    if (reachedEnd && !m_pipeline.replayStopped() && !m_pipeline.finishParse()) {
      if (m_pipeline.parser().ranOutOfMemory()) {
        parseError = true;
        reachedEnd = false;
      } else {
        endedEarly = true;
      }
    }
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
    parseError = true;
  }
  m_pipeline.finish();
  m_expandedNames.finish();
  if (outOfMemory) m_pipeline.noteOutOfMemory();
  // Where the replay stopped, the analysis ended, whatever was read and
  // parsed after it: at the event that ran out of memory, or at the end of
  // the chunk in which stop() was called.
  if (m_pipeline.ranOutOfMemory()) {
    parseError = true;
    endedEarly = false;
    readFailed = false;
    reachedEnd = false;
  } else if (m_pipeline.replayStopped()) {
    parseError = false;
    endedEarly = false;
    readFailed = false;
    reachedEnd = false;
  }
  // The bytes of a damaged compressed stream may reach the parser before
  // the decoder finds the damage: then the damage is the failure.
  if (parseError && !m_pipeline.ranOutOfMemory() && !m_pipeline.parser().ranOutOfMemory() &&
      resourceManager->findDecodingFault()) {
    parseError = false;
    readFailed = true;
  }
  if (readFailed) {
    g_nLastError = getResourceError();
    logError(0, "CAppLogic::process", "");
  }

  if (m_pProgress != nullptr) m_pProgress->onInputEnd();

  // expat's own allocation failures are out of memory too, not a defect of
  // the document.
  const CParserDriver& parser = m_pipeline.parser();
  m_bDeclaredDoctype = parser.declaredDoctype();
  if (parseError && parser.ranOutOfMemory()) m_pipeline.noteOutOfMemory();
  if (parseError && m_pipeline.ranOutOfMemory()) {
    m_pipeline.releaseParser();
    logError(0, "CAppLogic::process", "Out of memory");
    return failOutOfMemory();
  }
  if (parseError || endedEarly) {
    // The log keeps the dump's form; the reason shown adds the column.
    const std::string line = std::string(parser.errorText()) + " at line " + std::to_string(parser.errorLine());
    logText(0, (line + "\n").c_str());
    g_nLastError = kErrorParse;
    logError(0, "CAppLogic::process", "Error while parsing XML data");
    result = fail(parseErrorCode(parser.errorLine()), line + ", column " + std::to_string(parser.errorColumn()));
  }
  m_pipeline.releaseParser();
  m_stream.setFullStream(reachedEnd ? 1 : 0);
  // A rejected chunk: the stream's figures cover the bytes before the error.
  if (parseError && m_pipeline.parseErrorOffset() >= 0) m_stream.setStreamSize(m_pipeline.parseErrorOffset());

  if (!parseError) {
    // Joined before anything can drop the tree (failOutOfMemory does).
    std::optional<CWorkBeside> beside;
    try {
      if (m_besidePostPasses && threads && reachedEnd && !endedEarly && !readFailed)
        beside.emplace([this] { m_besidePostPasses(*this); });
      runPostPasses();
    } catch (const std::bad_alloc&) {
      beside.reset();
      logError(0, "CAppLogic::process", "Out of memory");
      return failOutOfMemory();
    }
    beside.reset();
  }
  if (readFailed) result = fail(getResourceError(), resourceManager->getErrorText());
  return result;
}
