#include "analyser/parser_driver.h"

#include "analyser/parse_events.h"

namespace {
// Deferral stays off so that text pieces follow the chunks; it is switched
// on only while one enormous token is pending, where rescanning it for every
// chunk would cost quadratic time.
constexpr int64_t kQuietLimit = 1 << 20;
}  // namespace

bool CParserDriver::create(CEventQueue* events, CEventReplay* direct) {
  release();
  m_handle = XML_ParserCreate(nullptr);
  if (m_handle == nullptr) return false;
  m_pEvents = events;
  m_pDirect = events != nullptr ? nullptr : direct;
  m_bRecordFailed = false;
  m_nEvents = 0;
  m_nQuietBytes = 0;
  m_nSafeEnd = -1;
  m_bDoctype = false;
  m_bDeferring = true;  // forces the first setDeferral to act
  setDeferral(false);
  XML_SetUserData(m_handle, this);
  XML_SetStartDoctypeDeclHandler(m_handle, [](void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<CParserDriver*>(userData)->noteDoctype();
  });
  if (m_pEvents != nullptr)
    registerEventRecorders(m_handle);
  else
    registerDirectHandlers(m_handle);
  return true;
}

void CParserDriver::stopOutOfMemory() {
  m_bRecordFailed = true;
  XML_StopParser(m_handle, XML_FALSE);
}

void CParserDriver::setDeferral(bool enabled) {
  if (m_bDeferring == enabled) return;
  m_bDeferring = enabled;
#ifdef QUARVEL_HAVE_REPARSE_DEFERRAL
  XML_SetReparseDeferralEnabled(m_handle, enabled ? XML_TRUE : XML_FALSE);
#endif
}

bool CParserDriver::feed(int length) {
  uint64_t eventsBefore = m_nEvents;
  // A call that defers may not parse at all, and then leaves the position of
  // an earlier one, in a buffer moved since.
  const bool deferring = m_bDeferring;
  bool accepted = XML_ParseBuffer(m_handle, length, XML_FALSE) != XML_STATUS_ERROR;
  m_nSafeEnd = accepted && !deferring ? static_cast<int64_t>(XML_GetCurrentByteIndex(m_handle)) : -1;
  if (m_nEvents != eventsBefore) {
    m_nQuietBytes = 0;
    setDeferral(false);
  } else {
    m_nQuietBytes += length;
    if (m_nQuietBytes >= kQuietLimit) setDeferral(true);
  }
  return accepted;
}

bool CParserDriver::finish() {
  // Off whatever the policy last set, so that nothing stays held back.
#ifdef QUARVEL_HAVE_REPARSE_DEFERRAL
  XML_SetReparseDeferralEnabled(m_handle, XML_FALSE);
#endif
  m_bDeferring = false;
  return XML_Parse(m_handle, nullptr, 0, XML_TRUE) != XML_STATUS_ERROR;
}

void CParserDriver::release() {
  if (m_handle != nullptr) XML_ParserFree(m_handle);
  m_handle = nullptr;
  m_pEvents = nullptr;
  m_pDirect = nullptr;
}

const char* CParserDriver::errorText() const {
  const XML_LChar* text = XML_ErrorString(XML_GetErrorCode(m_handle));
  return text != nullptr ? text : "unknown error";
}

int64_t CParserDriver::errorOffset() const { return static_cast<int64_t>(XML_GetCurrentByteIndex(m_handle)); }

int64_t CParserDriver::errorLine() const { return static_cast<int64_t>(XML_GetCurrentLineNumber(m_handle)); }

int64_t CParserDriver::errorColumn() const { return static_cast<int64_t>(XML_GetCurrentColumnNumber(m_handle)); }
