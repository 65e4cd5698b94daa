#include "analyser/handlers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "analyser/app_logic.h"
#include "base/error_codes.h"
#include "base/log.h"
#include "model/utf8.h"

int32_t g_nPendingLength = 0;
CElement* g_pPendingElement = nullptr;
// One byte more than the pending capacity, for the terminator of a flush.
char g_szPendingText[kPendingCapacity + 1];

namespace {
// Blank for the handlers: a byte that, taken as signed, is at most 0x20
// (control characters, the space, and every byte from 0x80 up).
inline bool isBlank(char c) { return static_cast<signed char>(c) <= 0x20; }

// The narrowed text of a flush that holds bytes above 0x7F.
char g_szNarrowedText[kPendingCapacity + 1];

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

CAppLogic* ownerOf(void* current) {
  return current != nullptr ? static_cast<CElement*>(current)->getOwner() : nullptr;
}

// No exception may cross the parser: an allocation failure that no handler
// step recovers from stops the parse as out of memory.
void stopOutOfMemory(CAppLogic* logic, const char* where) {
  g_nLastError = 4000;
  logError(0, where, "Out of memory");
  if (logic != nullptr) logic->noteOutOfMemory();
}
}  // namespace

void clearPendingContent() {
  g_nPendingLength = 0;
  g_pPendingElement = nullptr;
  g_szPendingText[0] = '\0';
}

void cbk_contentElement() {
  if (g_nPendingLength <= 0) return;
  if (g_pPendingElement == nullptr) {
    clearPendingContent();
    return;
  }
  CElement* element = g_pPendingElement;
  element->setHasValue(1);
  int32_t n = g_nPendingLength;
  CAppLogic* logic = element->getOwner();
  if (logic != nullptr) {
    logic->setContentMin(std::min(logic->getContentMin(), n));
    logic->setContentMax(std::max(logic->getContentMax(), n));
    logic->addContentValue(n);
  }
  g_szPendingText[n] = '\0';
  const char* text = g_szPendingText;
  size_t length = static_cast<size_t>(n);
  if (!isPlainAscii(g_szPendingText, length)) {
    narrowUtf8(g_szPendingText, g_szNarrowedText);
    text = g_szNarrowedText;
    length = std::strlen(g_szNarrowedText);
  }
  try {
    element->takeValue(text, length);
  } catch (const std::bad_alloc&) {
    g_nLastError = 4000;
    logError(0, "CAppLogic::cbk_contentElement", "Out of memory");
    return;
  }
  if (logic != nullptr && element->getValuesTaken() != element->getCount()) logic->addMultiPartValue(1);
  clearPendingContent();
}

void XMLCALL cbk_startElement(void* current, const XML_Char* name, const XML_Char** attributes) {
  CAppLogic* logic = ownerOf(current);
  try {
    cbk_contentElement();
    if (name == nullptr || name[0] == '\0') return;
    if (current == nullptr) {
      g_nLastError = 4003;
      logText(0, "Null CElement* passed in callback\n");
      return;
    }
    if (logic == nullptr) return;
    CElement* element = static_cast<CElement*>(current);
    logic->addDepth(1);
    logic->addElements(1);
    if (std::strchr(name, ':') != nullptr) logic->countNamespacePrefix(name);

    CElement* child = element->findChild(name);
    if (child == nullptr) child = element->addChild(name);
    if (child == nullptr) {
      // Going on would leave the end tag without its element; the input
      // fails as out of memory.
      stopOutOfMemory(logic, "CAppLogic::cbk_startElement");
      return;
    }
    for (int32_t i = 0; attributes != nullptr && attributes[2 * i] != nullptr; ++i) {
      const char* attributeName = attributes[2 * i];
      const char* value = attributes[2 * i + 1];
      // One search serves the order test and the merge.
      int32_t at = child->indexOfAttribute(attributeName);
      if (at >= 0 && at != i) logic->addDisorderedAttributes(1);
      if (std::strchr(attributeName, ':') != nullptr) logic->countNamespacePrefix(attributeName);
      size_t valueLength = std::strlen(value);
      child->mergeAttributeAt(at, attributeName, value, valueLength);
      int32_t n = static_cast<int32_t>(valueLength);
      logic->setContentMin(std::min(logic->getContentMin(), n));
      logic->setContentMax(std::max(logic->getContentMax(), n));
      logic->addContentValue(n);
      logic->addAttributes(1);
    }
    child->incrementCount();
    logic->setCurrentElement(child);
  } catch (const std::bad_alloc&) {
    stopOutOfMemory(logic, "CAppLogic::cbk_startElement");
  }
}

void XMLCALL cbk_endElement(void* current, const XML_Char*) {
  CAppLogic* logic = ownerOf(current);
  try {
    cbk_contentElement();
  } catch (const std::bad_alloc&) {
    stopOutOfMemory(logic, "CAppLogic::cbk_endElement");
    return;
  }
  if (logic == nullptr) return;
  logic->addDepth(-1);
  logic->setCurrentElement(static_cast<CElement*>(current)->getParent());
}

void XMLCALL cbk_characterData(void* current, const XML_Char* text, int length) {
  if (text == nullptr || length <= 0) return;
  CAppLogic* logic = ownerOf(current);
  int k = 0;
  while (k < length && isBlank(text[k])) ++k;
  if (k == length) {
    if (logic != nullptr) logic->addIndentation(length);
    return;
  }
  if (logic != nullptr) {
    if (logic->isInCData()) logic->addCData(0, length);
    logic->addIndentation(k);
  }
  if (g_nPendingLength <= 0) {
    int32_t n = std::min(length, kPendingCapacity);
    std::memcpy(g_szPendingText, text, static_cast<size_t>(n));
    g_nPendingLength = n;
  } else if (g_nPendingLength < kPendingCapacity) {
    int32_t n = std::min(length, kPendingCapacity - g_nPendingLength);
    std::memcpy(g_szPendingText + g_nPendingLength, text, static_cast<size_t>(n));
    g_nPendingLength += n;
  }
  g_pPendingElement = static_cast<CElement*>(current);
}

void XMLCALL cbk_comment(void* current, const XML_Char* text) {
  CAppLogic* logic = ownerOf(current);
  if (logic == nullptr) return;
  logic->addComments(1, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0);
}

void XMLCALL cbk_startCData(void* current) {
  CAppLogic* logic = ownerOf(current);
  if (logic == nullptr) return;
  logic->addCData(1, 0);
  logic->setInCData(1);
}

void XMLCALL cbk_endCData(void* current) {
  CAppLogic* logic = ownerOf(current);
  if (logic == nullptr) return;
  logic->setInCData(0);
}

void XMLCALL cbk_processingInstruction(void* current, const XML_Char*, const XML_Char*) {
  CAppLogic* logic = ownerOf(current);
  if (logic == nullptr) return;
  logic->addPInstructions(1);
}
