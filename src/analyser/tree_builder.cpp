#include "analyser/tree_builder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "analyser/expanded_names.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "model/element.h"
#include "stats/attributes.h"
#include "stats/content.h"
#include "stats/spacing_namespaces.h"
#include "stats/stream_counters.h"

namespace {
// Blank for the handlers: a control character or the space. Bytes from 0x80
// up belong to non-ASCII letters and are text.
inline bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The length of text without an incomplete UTF-8 sequence at its end (one
// that a cut at the pending capacity split).
int32_t withoutCutSequence(const char* text, int32_t length) {
  int32_t lead = length;
  // At most three continuation bytes stand behind a lead byte.
  while (lead > 0 && length - lead < 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return length;
  const unsigned char first = static_cast<unsigned char>(text[lead - 1]);
  const int32_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  return length - (lead - 1) < needed ? lead - 1 : length;
}
}  // namespace

CTreeBuilder::CTreeBuilder(StreamCounters& stream, AttributeStats& attributes, ContentStats& content,
                           SpacingStats& spacing, CAnalysisFlags& flags)
    : m_stream(stream), m_attributes(attributes), m_content(content), m_spacing(spacing), m_flags(flags) {
  m_szPendingText[0] = '\0';
}

void CTreeBuilder::begin(CElement* root, CExpandedNames* names) {
  m_pCurrent = root;
  m_pNames = names != nullptr && names->recording() ? names : nullptr;
  clearPendingContent();
}

void CTreeBuilder::clearPendingContent() {
  endTextLine();
  m_nPendingLength = 0;
  m_bBlankAfterText = false;
  m_bTextAltered = false;
  m_pPendingElement = nullptr;
  m_szPendingText[0] = '\0';
}

void CTreeBuilder::stopOutOfMemory(const char* where) { m_flags.outOfMemoryIn(where); }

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
  // Only a full buffer can end inside a character: the parser hands text
  // over in whole characters.
  if (n == kPendingCapacity) n = withoutCutSequence(m_szPendingText, n);
  m_content.addContentValue(n);
  m_szPendingText[n] = '\0';
  if (m_bTextAltered) element->markTextAltered();
  try {
    element->takeValue(m_szPendingText, static_cast<size_t>(n));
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
  endTextLine();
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
    if (m_pNames != nullptr) m_attributePositions.clear();
    for (int32_t i = 0; attributes != nullptr && attributes[2 * i] != nullptr; ++i) {
      const char* attributeName = attributes[2 * i];
      const char* value = attributes[2 * i + 1];
      // One search serves the order test and the merge.
      int32_t at = child->indexOfAttribute(attributeName);
      if (at >= 0 && at != i) m_attributes.addDisorderedAttributes(1);
      if (std::strchr(attributeName, ':') != nullptr) m_spacing.countNamespacePrefix(attributeName);
      size_t valueLength = std::strlen(value);
      child->mergeAttributeAt(at, attributeName, value, valueLength);
      if (m_pNames != nullptr) m_attributePositions.push_back(at >= 0 ? at : child->getAttributeCount() - 1);
      m_content.addContentValue(static_cast<int64_t>(valueLength));
      m_stream.addAttributes(1);
    }
    child->incrementCount();
    if (m_pNames != nullptr) m_pNames->startElement(*child, name, attributes, m_attributePositions.data());
    m_pCurrent = child;
  } catch (const std::bad_alloc&) {
    stopOutOfMemory("CAppLogic::cbk_startElement");
  }
}

void CTreeBuilder::cbk_endElement() {
  endTextLine();
  try {
    cbk_contentElement();
  } catch (const std::bad_alloc&) {
    stopOutOfMemory("CAppLogic::cbk_endElement");
    return;
  }
  if (m_pCurrent == nullptr) return;
  if (m_pNames != nullptr) m_pNames->endElement(*m_pCurrent);
  m_pCurrent->closeOccurrence();
  m_stream.addDepth(-1);
  m_pCurrent = m_pCurrent->getParent();
}

void CTreeBuilder::cbk_characterData(const char* text, int length) {
  if (text == nullptr || length <= 0) return;
  // The parser hands over most line feeds as pieces of their own.
  if (length == 1 && text[0] == '\n') {
    endTextLine();
    takeLineFeed();
    return;
  }
  const char* const end = text + length;
  for (;;) {
    const char* lineFeed = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(end - text)));
    takeLinePart(text, (lineFeed != nullptr ? lineFeed : end) - text);
    if (lineFeed == nullptr) return;
    endTextLine();
    takeLineFeed();
    text = lineFeed + 1;
  }
}

void CTreeBuilder::takeLinePart(const char* text, int64_t length) {
  const bool present = m_pCurrent != nullptr;
  int64_t k = 0;
  if (!m_bLineHasText) {
    while (k < length && isBlank(text[k])) ++k;
    if (k > 0) {
      if (present) m_spacing.addIndentation(k);
      holdLineBlanks(text, k);
    }
    if (k == length) return;
    startLineText();
  }
  if (present && m_stream.isInCData()) m_stream.addCData(0, length - k);
  appendToPending(text + k, length - k);
}

void CTreeBuilder::holdLineBlanks(const char* text, int64_t length) {
  // Behind the pending text, not yet part of it: they join it only if the
  // line goes on with text.
  const int64_t room = kPendingCapacity - m_nPendingLength - m_nLineBlanksHeld;
  const int64_t n = std::min(length, room);
  if (n > 0) std::memcpy(m_szPendingText + m_nPendingLength + m_nLineBlanksHeld, text, static_cast<size_t>(n));
  m_nLineBlanksHeld += static_cast<int32_t>(std::max<int64_t>(n, 0));
  m_nLineBlanks += length;
}

void CTreeBuilder::startLineText() {
  m_bLineHasText = true;
  // Something was left out between the pending text and this line.
  if (m_bBlankAfterText) m_bTextAltered = true;
  if (m_pCurrent != nullptr && m_stream.isInCData()) m_stream.addCData(0, m_nLineBlanks);
  m_nPendingLength += m_nLineBlanksHeld;
  if (m_nLineBlanks > m_nLineBlanksHeld) m_bTextAltered = true;
  m_nLineBlanks = 0;
  m_nLineBlanksHeld = 0;
  m_pPendingElement = m_pCurrent;
}

void CTreeBuilder::appendToPending(const char* text, int64_t length) {
  const int64_t n = std::min<int64_t>(length, kPendingCapacity - m_nPendingLength);
  if (n > 0) {
    std::memcpy(m_szPendingText + m_nPendingLength, text, static_cast<size_t>(n));
    m_nPendingLength += static_cast<int32_t>(n);
  }
  if (n < length) m_bTextAltered = true;
  m_pPendingElement = m_pCurrent;
}

void CTreeBuilder::endTextLine() {
  // A blank-only line is left out of the value.
  if (!m_bLineHasText && m_nLineBlanks > 0 && m_nPendingLength > 0) m_bBlankAfterText = true;
  m_bLineHasText = false;
  m_nLineBlanks = 0;
  m_nLineBlanksHeld = 0;
}

void CTreeBuilder::takeLineFeed() {
  if (m_pCurrent != nullptr) m_spacing.addIndentation(1);
  if (m_nPendingLength > 0) m_bBlankAfterText = true;
}

void CTreeBuilder::cbk_comment(const char* text) {
  endTextLine();
  if (m_pCurrent == nullptr) return;
  m_stream.addComments(1, text != nullptr ? static_cast<int64_t>(std::strlen(text)) : 0);
}

void CTreeBuilder::cbk_startCData() {
  endTextLine();
  if (m_pCurrent == nullptr) return;
  m_stream.addCData(1, 0);
  m_stream.setInCData(1);
}

void CTreeBuilder::cbk_endCData() {
  endTextLine();
  if (m_pCurrent == nullptr) return;
  m_stream.setInCData(0);
}

void CTreeBuilder::cbk_processingInstruction() {
  endTextLine();
  if (m_pCurrent == nullptr) return;
  m_stream.addPInstructions(1);
}
