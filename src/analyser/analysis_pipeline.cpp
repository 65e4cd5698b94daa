/*
 * Runs one input through the parser and its replays, either over queues with a thread each or
 * directly on the caller's thread. With queues, records flow from events to values to view:
 * start() starts the consumers from the last stage back, and finish() ends the stages from the
 * first on. parse() must come between the two, and the chunk counts reach the statistics only in
 * finish().
 */
#include "analyser/analysis_pipeline.h"

#include "model/node.h"
#include "stats/content.h"
#include "stats/spacing_namespaces.h"
#include "stats/stream_counters.h"

CAnalysisPipeline::CAnalysisPipeline(StreamCounters& stream, AttributeStats& attributes, ContentStats& content,
                                     SpacingStats& spacing)
    : m_stream(stream),
      m_content(content),
      m_spacing(spacing),
      m_eventReplay(stream, attributes, content, spacing, m_flags),
      m_valueReplay(m_flags),
      m_viewReplay(m_flags) {}

CAnalysisPipeline::~CAnalysisPipeline() { finish(); }

bool CAnalysisPipeline::start(CElement* root, bool threads, CExpandedNames* names) {
  finish();
  m_flags.clear();
  m_bDirect = !threads;
  // Stays -1 unless a chunk is rejected; finish() passes it to endStream().
  m_nStreamEnd = -1;
  m_valueReplay.begin();
  if (m_bDirect) {
    m_events.reset();
    m_values.reset();
    m_view.reset();
    m_eventReplay.begin(root, nullptr, names);
    if (!m_parser.create(nullptr, &m_eventReplay)) return false;
    m_bRunning = true;
    return true;
  }
  m_view.reset();
  if (root->recordsValueForms()) {
    m_viewReplay.begin(root->keptValues());
    m_view.emplace([this](const char* data, size_t size) { return m_viewReplay.replay(data, size); });
    m_valueReplay.begin(&*m_view);  // the view queue lives until the next start
  }
  m_values.emplace([this](const char* data, size_t size) { return m_valueReplay.replay(data, size); });
  m_events.emplace([this](const char* data, size_t size) { return m_eventReplay.replay(data, size); });
  m_eventReplay.begin(root, &*m_values, names);
  if (!m_parser.create(&*m_events)) {
    m_events.reset();
    m_values.reset();
    // Drops the pointer to the view queue, which the next line destroys.
    m_valueReplay.begin();
    m_view.reset();
    return false;
  }
  if (m_view) m_view->start();
  m_values->start();
  // Set before the tree thread starts: with null here, takeValue() would record on that thread
  // while the value thread owns the replay.
  m_pValueQueue = &*m_values;
  m_events->start();
  m_bRunning = true;
  return true;
}

bool CAnalysisPipeline::parse(const char* chunk, int length) {
  // The parser leaves the bytes it was given as they were: they are counted
  // after its events, when it is known how far they can count.
  const bool accepted = m_parser.feed(length);
  const int64_t safeEnd = accepted ? m_parser.safeEnd() : -1;
  if (!accepted) m_nStreamEnd = m_parser.errorOffset();
  if (!m_bDirect) {
    recordChunk(*m_events, chunk, length, safeEnd, accepted);
    return accepted;
  }
  // Counted as the replay of its record would: not once the analysis stopped.
  if (!m_eventReplay.stopped() && !m_valueReplay.stopped()) m_valueReplay.countChunk(chunk, length, safeEnd);
  if (accepted) m_eventReplay.applyChunkEnd(length);
  return accepted;
}

void CAnalysisPipeline::finish() {
  // Makes repeated calls harmless, and the calls from start() and the destructor too when no input
  // runs or start() failed.
  if (!m_bRunning) return;
  m_bRunning = false;
  if (!m_bDirect) {
    // The tree thread feeds the value queue: it ends first.
    m_events->finish();
    m_pValueQueue = nullptr;
    m_values->finish();
    if (m_view) {
      m_view->finish();
      // Only after the view thread has ended, as this writes to the nodes what it gathered.
      m_viewReplay.handBack();
    }
  }
  m_valueReplay.endStream(m_nStreamEnd);
  const CValueReplay::ChunkCounts counts = m_valueReplay.takeCounts();
  m_stream.addLineFeeds(counts.lineFeeds);
  m_spacing.addAttributeSpacing(counts.attributeSpacing);
}

// The queue is tested first, so the tree thread never reads m_bRunning, which start() sets only
// after starting that thread.
void CAnalysisPipeline::takeValue(CNode& node, const char* text, size_t length) {
  if (m_pValueQueue != nullptr)
    recordValue(*m_pValueQueue, &node, text, length);
  else if (m_bRunning)
    m_valueReplay.record(&node, text, length);
  else
    node.addValue(text, length);
}

void CAnalysisPipeline::countRepeatedValue(const char* text) { m_content.countRepeatedValue(text); }
