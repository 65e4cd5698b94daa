// The progress line of a batch that runs several inputs at once: one
// self-updating line on standard error with the inputs done out of all, the
// bytes read and the rate, once the batch has read more than
// kProgressThreshold. Lines for standard error pass through writeAbove(),
// which clears the progress line first; the line comes back at the next
// redraw. Only ever written to a terminal.
//
// Thread use: each input's thread reports through a listener of its own
// (listener()); the shared counts are atomic, drawing and writeAbove() are
// serialised by m_mutex.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "analyser/progress_listener.h"
#include "app/progress_line.h"

class CBatchProgress {
 public:
  // inputs: the batch's size; writer, clock and width as for CProgressLine.
  CBatchProgress(size_t inputs, CProgressLine::Writer writer, CProgressLine::Clock clock,
                 CProgressLine::Width width);
  // On standard error when it is a terminal; null otherwise.
  static std::unique_ptr<CBatchProgress> forStandardError(size_t inputs);

  // A listener for one thread's inputs; it lives as long as this object.
  std::unique_ptr<CProgressListener> listener();
  // Writes text (whole lines) with the progress line out of the way.
  void writeAbove(const std::string& text);
  // Clears the line at the end of the batch.
  void clear();

  // "3 of 800 inputs  52.1 MiB  20.3 MiB/s", cut to width - 1 columns.
  static std::string formatLine(size_t done, size_t inputs, int64_t bytes, double seconds, int width);

 private:
  class CListener;
  void add(int64_t bytes);
  void inputDone();
  // Redraws when the line is due (every CProgressLine::kRedrawSeconds).
  void maybeDraw(bool force);
  void eraseLine();  // under m_mutex

  const size_t m_nInputs;
  CProgressLine::Writer m_writer;
  CProgressLine::Clock m_clock;
  CProgressLine::Width m_width;
  const double m_dStart;
  std::atomic<int64_t> m_nBytes{0};
  std::atomic<size_t> m_nDone{0};
  std::atomic<double> m_dNextDraw{0};
  std::mutex m_mutex;
  size_t m_nShownColumns = 0;  // guarded by m_mutex
};
