// Parser event handlers, called with the parser's events in order (replayed
// from the event queue). `current` is always the structure element the event
// belongs to, which the analyser keeps (getCurrentElement); the handlers move
// it down and up, merge start tags into the tree, collect element text into
// content values and feed the counters.
#pragma once

#include <cstdint>
#include <expat.h>

class CElement;

// Pending content, process-wide: the text of one element gathered between
// two tags, at most 16384 bytes.
constexpr int32_t kPendingCapacity = 16384;
extern int32_t g_nPendingLength;
extern CElement* g_pPendingElement;
// (one byte more, for the terminator a flush adds)
extern char g_szPendingText[kPendingCapacity + 1];

// Forgets any pending content (before each parse).
void clearPendingContent();

void XMLCALL cbk_startElement(void* current, const XML_Char* name, const XML_Char** attributes);
void XMLCALL cbk_endElement(void* current, const XML_Char* name);
void XMLCALL cbk_characterData(void* current, const XML_Char* text, int length);
void XMLCALL cbk_comment(void* current, const XML_Char* text);
void XMLCALL cbk_startCData(void* current);
void XMLCALL cbk_endCData(void* current);
void XMLCALL cbk_processingInstruction(void* current, const XML_Char* target, const XML_Char* data);
// Turns the pending content into one value of its element.
void cbk_contentElement();
