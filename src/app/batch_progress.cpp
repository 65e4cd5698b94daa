/*
 * Adds up the bytes and finished inputs of several threads and draws them as one line that
 * overwrites itself. Each listener forwards its input's progress to add() and inputDone(), which
 * raise the atomic counts and try a redraw through maybeDraw(). m_nShownColumns remembers how much
 * of the terminal line is in use, for padding and erasing.
 */
#include "app/batch_progress.h"

#include <unistd.h>

class CBatchProgress::CListener final : public CProgressListener {
 public:
  explicit CListener(CBatchProgress& batch) : m_batch(batch) {}
  void onInputStart(const char*, int64_t) override { m_nCounted = 0; }
  void onInputProgress(int64_t bytesRead, int64_t) override {
    // Waiting for a full step keeps the threads from touching the shared counter at each report.
    if (bytesRead - m_nCounted < CProgressLine::kCheckBytes) return;
    m_batch.add(bytesRead - m_nCounted);
    m_nCounted = bytesRead;
  }
  void onInputEnd() override { m_batch.inputDone(); }

 private:
  CBatchProgress& m_batch;
  int64_t m_nCounted = 0;  // of the input in hand, already added
};

CBatchProgress::CBatchProgress(size_t inputs, CProgressLine::Writer writer, CProgressLine::Clock clock,
                               CProgressLine::Width width)
    : m_nInputs(inputs),
      m_writer(std::move(writer)),
      m_clock(std::move(clock)),
      m_width(std::move(width)),
      m_dStart(m_clock()) {}

std::unique_ptr<CBatchProgress> CBatchProgress::forStandardError(size_t inputs) {
  std::unique_ptr<CProgressLine> terminal = CProgressLine::forStandardError();
  if (!terminal) return nullptr;
  return std::make_unique<CBatchProgress>(inputs, terminal->writer(), terminal->clock(), terminal->width());
}

std::unique_ptr<CProgressListener> CBatchProgress::listener() { return std::make_unique<CListener>(*this); }

std::string CBatchProgress::formatLine(size_t done, size_t inputs, int64_t bytes, double seconds, int width) {
  std::string text = std::to_string(done) + " of " + std::to_string(inputs) + " inputs  " + formatByteCount(bytes);
  if (seconds > 0) text += "  " + formatByteCount(static_cast<int64_t>(bytes / seconds)) + "/s";
  // The last column stays free so that the terminal does not wrap: with width 80 the text is cut
  // to 79 characters. A width of 0 or less leaves it uncut.
  if (width > 0 && text.size() > static_cast<size_t>(width - 1)) text.resize(static_cast<size_t>(width - 1));
  return text;
}

void CBatchProgress::add(int64_t bytes) {
  m_nBytes += bytes;
  maybeDraw(false);
}

void CBatchProgress::inputDone() {
  ++m_nDone;
  maybeDraw(false);
}

void CBatchProgress::maybeDraw(bool force) {
  if (m_nBytes.load() <= kProgressThreshold) return;
  const double now = m_clock();
  if (!force && now < m_dNextDraw.load()) return;
  // A thread that finds the mutex taken skips its drawing instead of waiting, so that drawing does
  // not hold up its input.
  std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
  if (!lock.owns_lock()) return;  // another thread draws it
  m_dNextDraw = now + CProgressLine::kRedrawSeconds;
  const std::string text = formatLine(m_nDone.load(), m_nInputs, m_nBytes.load(), now - m_dStart, m_width());
  std::string output = "\r" + text;
  // A shorter line must cover the old one: after 40 columns, a text of 37 is followed by 3 blanks.
  if (text.size() < m_nShownColumns) output.append(m_nShownColumns - text.size(), ' ');
  m_writer(output);
  m_nShownColumns = text.size();
}

void CBatchProgress::eraseLine() {
  if (m_nShownColumns == 0) return;
  // For 40 shown columns this is a carriage return, 40 blanks and another carriage return, so the
  // next text starts at the left edge.
  std::string blank(m_nShownColumns + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  m_writer(blank);
  m_nShownColumns = 0;
}

void CBatchProgress::writeAbove(const std::string& text) {
  // Unlike a redraw, this waits for the lock, since the text must not be dropped.
  std::lock_guard<std::mutex> lock(m_mutex);
  eraseLine();
  m_writer(text);
}

void CBatchProgress::clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  eraseLine();
}
