// What the parser's events do to the analysis, in the order the parser made
// them (replayed from the event queue, or applied as they come when the
// input has no threads; see CEventReplay): the builder keeps
// the structure element the next event belongs to, moves it down and up,
// merges start tags into the tree, gathers element text into content values
// and feeds the counters. One builder per analysis; it runs on the thread
// that replays or applies the events, and nothing else touches it or what
// it writes until that thread ended.
#pragma once

#include <cstdint>
#include <vector>

#include "analyser/analysis_flags.h"

class AttributeStats;
class CElement;
class CExpandedNames;
class ContentStats;
class SpacingStats;
class StreamCounters;

class CTreeBuilder {
 public:
  // The text of one element gathered between two tags: at most this many
  // bytes.
  static constexpr int32_t kPendingCapacity = 16384;

  // The statistics the events raise, and where an unrecoverable lack of
  // memory is reported; all must outlive the builder.
  CTreeBuilder(StreamCounters& stream, AttributeStats& attributes, ContentStats& content, SpacingStats& spacing,
               CAnalysisFlags& flags);
  CTreeBuilder(const CTreeBuilder&) = delete;
  CTreeBuilder& operator=(const CTreeBuilder&) = delete;

  // A new document whose events go below root; nothing pending. With
  // `names`, which must outlive the document's events, start and end tags
  // are also recorded by expanded name (when it records).
  void begin(CElement* root, CExpandedNames* names = nullptr);
  // The element the next event belongs to.
  CElement* getCurrentElement() const { return m_pCurrent; }

  // The parser's events. Names and texts are the parser's UTF-8 strings;
  // attributes alternate names and values and end with a null name.
  void cbk_startElement(const char* name, const char** attributes);
  void cbk_endElement();
  // `length` bytes of text, not terminated. A text runs from one tag,
  // comment, processing instruction or CDATA boundary to the next, however
  // the parser cut it into pieces: the builder splits it only at its line
  // feeds, and the blanks of a line count as indentation while nothing but
  // blanks came since the text's start or its last line feed.
  void cbk_characterData(const char* text, int length);
  void cbk_comment(const char* text);
  void cbk_startCData();
  void cbk_endCData();
  void cbk_processingInstruction();
  // Turns the pending content into one value of its element (called by
  // both tag events).
  void cbk_contentElement();

 private:
  void clearPendingContent();
  // The character-data path, one line of a text at a time: bytes of the
  // current line (no line feed among them), the line's first text byte, the
  // end of the line (at a line feed, or where the text ends) and the line
  // feed itself.
  void takeLinePart(const char* text, int64_t length);
  void holdLineBlanks(const char* text, int64_t length);
  void startLineText();
  void appendToPending(const char* text, int64_t length);
  void endTextLine();
  void takeLineFeed();
  // No exception may leave an event: an allocation failure that no step
  // recovers from stops the analysis as out of memory.
  void stopOutOfMemory(const char* where);

  StreamCounters& m_stream;
  AttributeStats& m_attributes;
  ContentStats& m_content;
  SpacingStats& m_spacing;
  CAnalysisFlags& m_flags;

  CElement* m_pCurrent = nullptr;
  CExpandedNames* m_pNames = nullptr;  // null while it does not record
  std::vector<int32_t> m_attributePositions;  // of one start tag, for m_pNames
  int32_t m_nPendingLength = 0;
  CElement* m_pPendingElement = nullptr;
  // A blank piece was left out after the pending text; the pending text is
  // not the element's character data (see CNode::markTextAltered).
  bool m_bBlankAfterText = false;
  bool m_bTextAltered = false;
  // The current line of the text: whether a non-blank byte came, and the
  // blanks that came before it (at most the first that fit behind the
  // pending text are held there, after m_nPendingLength).
  bool m_bLineHasText = false;
  int64_t m_nLineBlanks = 0;
  int32_t m_nLineBlanksHeld = 0;
  // One byte more than the pending capacity, for the terminator of a flush.
  char m_szPendingText[kPendingCapacity + 1];
};
