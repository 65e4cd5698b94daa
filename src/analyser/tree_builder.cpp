#include "analyser/tree_builder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/error_codes.h"
#include "base/log.h"
#include "model/element.h"
#include "model/utf8.h"
#include "stats/attributes.h"
#include "stats/content.h"
#include "stats/spacing_namespaces.h"
#include "stats/stream_counters.h"

namespace {
// Blank for the handlers: a byte that, taken as signed, is at most 0x20
// (control characters, the space, and every byte from 0x80 up).
inline bool isBlank(char c) { return static_cast<signed char>(c) <= 0x20; }

// 1 when every byte is from 0x01 to 0x7F: narrowing leaves such a text as
// it is, so it needs no conversion.
// Eight bytes a step; a false "no" only costs the conversion, which is exact.
bool isPlainAscii(const char* text, size_t length) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, 8);
    // A high bit in word, or in word - 1 per byte (a zero byte), is outside.
    if (((word - kOnes) | word) & kHighBits) return false;
  }
  for (; i < length; ++i)
    if (static_cast<unsigned char>(static_cast<unsigned char>(text[i]) - 1u) >= 0x7Fu) return false;
  return true;
}
}  // namespace

CTreeBuilder::CTreeBuilder(StreamCounters& stream, AttributeStats& attributes, ContentStats& content,
                           SpacingStats& spacing, CAnalysisFlags& flags)
    : m_stream(stream), m_attributes(attributes), m_content(content), m_spacing(spacing), m_flags(flags) {
  m_szPendingText[0] = '\0';
}

void CTreeBuilder::begin(CElement* root) {
  m_pCurrent = root;
  clearPendingContent();
}

void CTreeBuilder::clearPendingContent() {
  m_nPendingLength = 0;
  m_bBlankAfterText = false;
  m_bTextAltered = false;
  m_pPendingElement = nullptr;
  m_szPendingText[0] = '\0';
}

void CTreeBuilder::stopOutOfMemory(const char* where) {
  g_nLastError = kErrorOutOfMemory;
  logError(0, where, "Out of memory");
  m_flags.m_bOutOfMemory = 1;
}

void CTreeBuilder::cbk_contentElement() {
  if (m_nPendingLength <= 0) {
    m_bBlankAfterText = false;
    return;
  }
  if (m_pPendingElement == nullptr) {
    clearPendingContent();
    return;
  }
  CElement* element = m_pPendingElement;
  element->setHasValue(1);
  int32_t n = m_nPendingLength;
  m_content.addContentValue(n);
  m_szPendingText[n] = '\0';
  const char* text = m_szPendingText;
  size_t length = static_cast<size_t>(n);
  if (!isPlainAscii(m_szPendingText, length)) {
    narrowUtf8(m_szPendingText, m_szNarrowedText);
    text = m_szNarrowedText;
    length = std::strlen(m_szNarrowedText);
  }
  if (m_bTextAltered) element->markTextAltered();
  try {
    element->takeValue(text, length);
    element->markOccurrenceText();
  } catch (const std::bad_alloc&) {
    // The pending text stays for the next flush.
    g_nLastError = kErrorOutOfMemory;
    logError(0, "CAppLogic::cbk_contentElement", "Out of memory");
    return;
  }
  if (element->getValuesTaken() != element->getCount()) m_content.addMultiPartValue(1);
  clearPendingContent();
}

void CTreeBuilder::cbk_startElement(const char* name, const char** attributes) {
  try {
    cbk_contentElement();
    if (name == nullptr || name[0] == '\0') return;
    CElement* element = m_pCurrent;
    if (element == nullptr) {
      g_nLastError = kErrorNoElement;
      logText(0, "Null CElement* passed in callback\n");
      return;
    }
    m_stream.addDepth(1);
    m_stream.addElements(1);
    if (std::strchr(name, ':') != nullptr) m_spacing.countNamespacePrefix(name);

    CElement* child = element->findChild(name);
    if (child == nullptr) child = element->addChild(name);
    if (child == nullptr) {
      // Going on would leave the end tag without its element; the input
      // fails as out of memory.
      stopOutOfMemory("CAppLogic::cbk_startElement");
      return;
    }
    child->openOccurrence();
    for (int32_t i = 0; attributes != nullptr && attributes[2 * i] != nullptr; ++i) {
      const char* attributeName = attributes[2 * i];
      const char* value = attributes[2 * i + 1];
      // One search serves the order test and the merge.
      int32_t at = child->indexOfAttribute(attributeName);
      if (at >= 0 && at != i) m_attributes.addDisorderedAttributes(1);
      if (std::strchr(attributeName, ':') != nullptr) m_spacing.countNamespacePrefix(attributeName);
      size_t valueLength = std::strlen(value);
      child->mergeAttributeAt(at, attributeName, value, valueLength);
      m_content.addContentValue(static_cast<int32_t>(valueLength));
      m_stream.addAttributes(1);
    }
    child->incrementCount();
    m_pCurrent = child;
  } catch (const std::bad_alloc&) {
    stopOutOfMemory("CAppLogic::cbk_startElement");
  }
}

void CTreeBuilder::cbk_endElement() {
  try {
    cbk_contentElement();
  } catch (const std::bad_alloc&) {
    stopOutOfMemory("CAppLogic::cbk_endElement");
    return;
  }
  if (m_pCurrent == nullptr) return;
  m_pCurrent->closeOccurrence();
  m_stream.addDepth(-1);
  m_pCurrent = m_pCurrent->getParent();
}

void CTreeBuilder::cbk_characterData(const char* text, int length) {
  if (text == nullptr || length <= 0) return;
  const bool present = m_pCurrent != nullptr;
  int k = 0;
  unsigned char bytesSeen = 0;  // their high bits: a byte above 0x7F
  while (k < length && isBlank(text[k])) bytesSeen |= static_cast<unsigned char>(text[k++]);
  if (k == length) {
    if (present) m_spacing.addIndentation(length);
    // Left out of the value: a text that goes on after it is not the
    // element's text any more (nor one after bytes above 0x7F, which count
    // as blanks here).
    if (m_nPendingLength > 0 || (bytesSeen & 0x80) != 0) m_bBlankAfterText = true;
    return;
  }
  if (present) {
    if (m_stream.isInCData()) m_stream.addCData(0, length);
    m_spacing.addIndentation(k);
  }
  if (m_nPendingLength <= 0) {
    int32_t n = std::min(length, kPendingCapacity);
    std::memcpy(m_szPendingText, text, static_cast<size_t>(n));
    m_nPendingLength = n;
    if (m_bBlankAfterText) m_bTextAltered = true;
  } else if (m_nPendingLength < kPendingCapacity) {
    int32_t n = std::min(length, kPendingCapacity - m_nPendingLength);
    std::memcpy(m_szPendingText + m_nPendingLength, text, static_cast<size_t>(n));
    m_nPendingLength += n;
    if (m_bBlankAfterText || n < length) m_bTextAltered = true;
  } else {
    m_bTextAltered = true;
  }
  if (length > kPendingCapacity) m_bTextAltered = true;
  m_pPendingElement = m_pCurrent;
}

void CTreeBuilder::cbk_comment(const char* text) {
  if (m_pCurrent == nullptr) return;
  m_stream.addComments(1, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0);
}

void CTreeBuilder::cbk_startCData() {
  if (m_pCurrent == nullptr) return;
  m_stream.addCData(1, 0);
  m_stream.setInCData(1);
}

void CTreeBuilder::cbk_endCData() {
  if (m_pCurrent == nullptr) return;
  m_stream.setInCData(0);
}

void CTreeBuilder::cbk_processingInstruction() {
  if (m_pCurrent == nullptr) return;
  m_stream.addPInstructions(1);
}
