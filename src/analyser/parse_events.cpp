/*
 * Carries expat's callbacks to a CTreeBuilder by one of two routes chosen when the parser is
 * created. On the queued route a callback sizes its record, reserves that room in the driver's
 * CEventQueue and packs the fields; CEventReplay::replay later decodes the same layout, so the
 * writer and its case in the switch must change together. On the direct route the callback goes
 * through CEventReplay::apply with no copy. Both routes count events on the driver, whose feed()
 * uses the count to choose its deferral setting, and both turn a failed allocation into a stop
 * instead of an exception crossing expat.
 */
#include "analyser/parse_events.h"

#include <cstring>
#include <limits>
#include <new>

#include "analyser/parser_driver.h"
#include "analyser/value_records.h"
#include "stats/stream_counters.h"

namespace {

// A record is its kind (one byte) and the fields of that kind; numbers are
// 32-bit, in the machine's order, unaligned.
enum RecordKind : char {
  kChunk,         // length, safe end (64 bits), accepted (a byte), the bytes, a 0 byte
  kStartElement,  // attribute count, string bytes, name, (attribute name, value)*, each 0-ended
  kEndElement,
  kText,           // length, the bytes
  kComment,        // length, the text, a 0 byte
  kStartCData,
  kEndCData,
  kInstruction,
};

// A value beyond 32 bits is reported as bad_alloc, so callers handle an oversized record like a
// failed allocation. Returns the position after the number, ready for the next field.
char* put32(char* at, size_t value) {
  if (value > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  const uint32_t v = static_cast<uint32_t>(value);
  std::memcpy(at, &v, sizeof v);
  return at + sizeof v;
}

// Moves the caller's cursor past the number. Copies through memcpy because a field may start at
// any address, where a direct 32-bit load would be undefined.
uint32_t get32(const char*& at) {
  uint32_t v;
  std::memcpy(&v, at, sizeof v);
  at += sizeof v;
  return v;
}

CParserDriver* driverOf(void* userData) { return static_cast<CParserDriver*>(userData); }

// Writes a record that has no field besides its length (or none at all).
void record(void* userData, RecordKind kind) {
  CParserDriver* driver = driverOf(userData);
  driver->noteEvent();
  try {
    *driver->events()->reserve(1) = kind;
  } catch (const std::bad_alloc&) {
    // Ends the parse: the driver remembers the failure, which ranOutOfMemory() then reports. The
    // exception has to end here, since the caller is expat's C code.
    driver->stopOutOfMemory();
  }
}

void XMLCALL recordStartElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
  CParserDriver* driver = driverOf(userData);
  // A nameless tag does not count as an event, matching the builder, which returns before changing
  // the tree for it.
  if (name != nullptr && name[0] != '\0') driver->noteEvent();
  try {
    const size_t nameLength = std::strlen(name);
    size_t bytes = nameLength + 1;
    size_t count = 0;
    // Names and values alternate up to a null name; the 2 covers their terminators. For <a x="12">
    // bytes is 2 + (1 + 2 + 2) = 7 and count is 1, so the record takes 1 + 8 + 7 = 16 bytes.
    for (; attributes[2 * count] != nullptr; ++count)
      bytes += std::strlen(attributes[2 * count]) + std::strlen(attributes[2 * count + 1]) + 2;
    char* at = driver->events()->reserve(1 + 8 + bytes);
    *at++ = kStartElement;
    at = put32(at, count);
    at = put32(at, bytes);
    std::memcpy(at, name, nameLength + 1);
    at += nameLength + 1;
    // stpcpy returns the address of the terminator it wrote; the added 1 keeps that 0 and starts
    // the next string behind it.
    for (size_t i = 0; i < 2 * count; ++i) at = stpcpy(at, attributes[i]) + 1;
  } catch (const std::bad_alloc&) {
    driver->stopOutOfMemory();
  }
}

void XMLCALL recordEndElement(void* userData, const XML_Char*) { record(userData, kEndElement); }

void XMLCALL recordCharacterData(void* userData, const XML_Char* text, int length) {
  // Empty text leaves neither a record nor a count, so it cannot end a quiet stretch in feed().
  if (text == nullptr || length <= 0) return;
  CParserDriver* driver = driverOf(userData);
  driver->noteEvent();
  try {
    char* at = driver->events()->reserve(1 + 4 + static_cast<size_t>(length));
    *at++ = kText;
    at = put32(at, static_cast<size_t>(length));
    std::memcpy(at, text, static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    driver->stopOutOfMemory();
  }
}

void XMLCALL recordComment(void* userData, const XML_Char* text) {
  CParserDriver* driver = driverOf(userData);
  driver->noteEvent();
  try {
    // A null comment is recorded as an empty one, so replay still counts it, with length 0.
    const char* comment = text != nullptr ? text : "";
    const size_t length = std::strlen(comment);
    char* at = driver->events()->reserve(1 + 4 + length + 1);
    *at++ = kComment;
    at = put32(at, length);
    std::memcpy(at, comment, length + 1);
  } catch (const std::bad_alloc&) {
    driver->stopOutOfMemory();
  }
}

void XMLCALL recordStartCData(void* userData) { record(userData, kStartCData); }
void XMLCALL recordEndCData(void* userData) { record(userData, kEndCData); }
// Target and data are dropped because the builder just counts instructions.
void XMLCALL recordInstruction(void* userData, const XML_Char*, const XML_Char*) { record(userData, kInstruction); }

// The same events applied at once (see registerDirectHandlers).
void XMLCALL applyStartElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
  CParserDriver* driver = driverOf(userData);
  if (name != nullptr && name[0] != '\0') driver->noteEvent();
  // The result can be ignored: once the replay has stopped, apply() returns without calling the
  // builder. The strings need no copy, as the builder runs before this callback returns.
  driver->direct()->apply([&](CTreeBuilder& builder) { builder.cbk_startElement(name, attributes); });
}

// An event without fields of its own.
template <void (CTreeBuilder::*kEvent)()>
void applyPlain(void* userData) {
  CParserDriver* driver = driverOf(userData);
  driver->noteEvent();
  driver->direct()->apply([](CTreeBuilder& builder) { (builder.*kEvent)(); });
}

void XMLCALL applyEndElement(void* userData, const XML_Char*) { applyPlain<&CTreeBuilder::cbk_endElement>(userData); }

void XMLCALL applyCharacterData(void* userData, const XML_Char* text, int length) {
  if (text == nullptr || length <= 0) return;
  CParserDriver* driver = driverOf(userData);
  driver->noteEvent();
  driver->direct()->apply([&](CTreeBuilder& builder) { builder.cbk_characterData(text, length); });
}

void XMLCALL applyComment(void* userData, const XML_Char* text) {
  CParserDriver* driver = driverOf(userData);
  driver->noteEvent();
  driver->direct()->apply([&](CTreeBuilder& builder) { builder.cbk_comment(text != nullptr ? text : ""); });
}

void XMLCALL applyStartCData(void* userData) { applyPlain<&CTreeBuilder::cbk_startCData>(userData); }
void XMLCALL applyEndCData(void* userData) { applyPlain<&CTreeBuilder::cbk_endCData>(userData); }
void XMLCALL applyInstruction(void* userData, const XML_Char*, const XML_Char*) {
  applyPlain<&CTreeBuilder::cbk_processingInstruction>(userData);
}

// One callback per kind of event.
struct Handlers {
  XML_StartElementHandler startElement;
  XML_EndElementHandler endElement;
  XML_CharacterDataHandler text;
  XML_CommentHandler comment;
  XML_StartCdataSectionHandler startCData;
  XML_EndCdataSectionHandler endCData;
  XML_ProcessingInstructionHandler instruction;
};

void setHandlers(XML_Parser parser, const Handlers& handlers) {
  XML_SetElementHandler(parser, handlers.startElement, handlers.endElement);
  XML_SetCharacterDataHandler(parser, handlers.text);
  XML_SetCommentHandler(parser, handlers.comment);
  XML_SetCdataSectionHandler(parser, handlers.startCData, handlers.endCData);
  XML_SetProcessingInstructionHandler(parser, handlers.instruction);
}

}  // namespace

void registerDirectHandlers(XML_Parser parser) {
  // The order must follow the fields of Handlers. The two CDATA callbacks share a signature, so
  // swapping them would still compile.
  setHandlers(parser, {applyStartElement, applyEndElement, applyCharacterData, applyComment, applyStartCData,
                       applyEndCData, applyInstruction});
}

void registerEventRecorders(XML_Parser parser) {
  setHandlers(parser, {recordStartElement, recordEndElement, recordCharacterData, recordComment, recordStartCData,
                       recordEndCData, recordInstruction});
}

void recordChunk(CEventQueue& queue, const char* chunk, int32_t length, int64_t safeEnd, bool accepted) {
  const size_t n = static_cast<size_t>(length);
  // Five bytes of input need 1 + 4 + 8 + 1 + 5 + 1 = 20. A bad_alloc from here reaches the caller,
  // unlike in the callbacks.
  char* at = queue.reserve(1 + 4 + sizeof safeEnd + 1 + n + 1);
  *at++ = kChunk;
  at = put32(at, n);
  std::memcpy(at, &safeEnd, sizeof safeEnd);
  at += sizeof safeEnd;
  *at++ = accepted ? 1 : 0;
  std::memcpy(at, chunk, n + 1);
}

void CEventReplay::begin(CElement* root, CEventQueue* rawChunks, CExpandedNames* names) {
  m_builder.begin(root, names);
  m_pRawChunks = rawChunks;
  // Lets apply() work again for the new input; the shared analysis flags are left as they are.
  m_bStopped = false;
}

bool CEventReplay::replay(const char* data, size_t size) {
  const char* at = data;
  const char* const end = data + size;
  try {
    // The end is tested between records, not inside them, so a block that cuts a record would be
    // read past its end.
    while (at < end) {
      switch (*at++) {
        case kChunk: {
          const uint32_t length = get32(at);
          int64_t safeEnd;
          std::memcpy(&safeEnd, at, sizeof safeEnd);
          at += sizeof safeEnd;
          const bool accepted = *at++ != 0;
          // Comes before the accepted test, so the bytes of a rejected chunk are handed on too,
          // though they add nothing to the stream size.
          recordRawChunk(*m_pRawChunks, at, static_cast<int32_t>(length), safeEnd);
          at += length + 1;
          if (accepted) {
            m_stream.addStreamSize(length);
            // The stop flag is looked at here and not after single events, so the tree holds all
            // events of the chunk that was just counted.
            if (m_flags.m_bStop) return false;
          }
          break;
        }
        case kStartElement: {
          const uint32_t count = get32(at);
          const uint32_t bytes = get32(at);
          const char* name = at;
          const char* strings = at + std::strlen(name) + 1;
          // One extra slot holds the closing null that the builder's attribute loop looks for. The
          // pointers lead into the block itself, so they are good for this call alone.
          m_attributes.resize(2 * static_cast<size_t>(count) + 1);
          for (size_t i = 0; i < 2 * static_cast<size_t>(count); ++i) {
            m_attributes[i] = strings;
            strings += std::strlen(strings) + 1;
          }
          m_attributes[2 * static_cast<size_t>(count)] = nullptr;
          // bytes spans the name and all attribute strings, so one step reaches the next record.
          at += bytes;
          m_builder.cbk_startElement(name, m_attributes.data());
          break;
        }
        case kEndElement:
          m_builder.cbk_endElement();
          break;
        case kText: {
          const uint32_t length = get32(at);
          m_builder.cbk_characterData(at, static_cast<int>(length));
          // Text has no terminator to skip, unlike a comment or a chunk.
          at += length;
          break;
        }
        case kComment: {
          const uint32_t length = get32(at);
          m_builder.cbk_comment(at);
          at += length + 1;
          break;
        }
        case kStartCData:
          m_builder.cbk_startCData();
          break;
        case kEndCData:
          m_builder.cbk_endCData();
          break;
        case kInstruction:
          m_builder.cbk_processingInstruction();
          break;
        default:
          // Without a known kind the record's length is unknown too, so nothing behind it can be
          // decoded.
          return false;
      }
      // The builder's tag handlers catch bad_alloc themselves and report it through the flags, so
      // it must be checked here; the catch below serves what still throws, such as growing
      // m_attributes.
      if (m_flags.m_bOutOfMemory) return false;
    }
  } catch (const std::bad_alloc&) {
    m_flags.m_bOutOfMemory = 1;
    return false;
  }
  return true;
}
