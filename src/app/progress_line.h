// The progress line: while a large input is read, one self-updating line on
// standard error shows the input's name, the share read, the bytes, the
// rate and the time left (the bytes and the rate alone when the size is
// unknown), and is cleared when the input ends. It is only ever written to
// a terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "analyser/progress_listener.h"

// Inputs larger than this get a progress line: a known size above it, or an
// unknown size once more than this was read.
constexpr int64_t kProgressThreshold = 16 * 1024 * 1024;

// "1023 B", "1.5 KiB", "16.0 MiB", "2.3 GiB".
std::string formatByteCount(int64_t bytes);

// "0:42 left", "1:02:03 left": seconds rounded to the nearest.
std::string formatTimeLeft(double seconds);

// The text of one progress line: the name, the share read when the size is
// known (and not exceeded), the bytes read (of the size), the rate when
// some time has passed, and then, with the size known, the time left at
// that rate. The name is shown as displayInputName shows it. At most
// width - 1 columns when width > 0, so that the terminal never wraps it; a
// long name is cut at its start and marked "...".
std::string formatProgressLine(const std::string& name, int64_t bytesRead, int64_t expectedSize,
                               double seconds, int width);

class CProgressLine : public CProgressListener {
 public:
  // Writes bytes to the terminal.
  using Writer = std::function<void(const std::string&)>;
  // Monotonic time in seconds.
  using Clock = std::function<double()>;
  // Columns of the terminal, 0 when unknown.
  using Width = std::function<int()>;

  CProgressLine(Writer writer, Clock clock, Width width);

  // A progress line on standard error when it is a terminal; null otherwise.
  static std::unique_ptr<CProgressLine> forStandardError();

  void onInputStart(const char* name, int64_t expectedSize) override;
  // Called for every chunk read: costs one comparison until the next
  // checkpoint, every kCheckBytes; the line is redrawn at most every
  // kRedrawSeconds.
  void onInputProgress(int64_t bytesRead, int64_t expectedSize) override;
  // Clears the line, when one is shown.
  void onInputEnd() override;

  // How it writes, tells time and measures the terminal.
  const Writer& writer() const { return m_writer; }
  const Clock& clock() const { return m_clock; }
  const Width& width() const { return m_width; }

  static constexpr int64_t kCheckBytes = 16 * 1024;
  static constexpr double kRedrawSeconds = 0.1;

 private:
  void draw(int64_t bytesRead, int64_t expectedSize, double now);

  Writer m_writer;
  Clock m_clock;
  Width m_width;
  std::string m_szName;
  int64_t m_nNextCheck = 0;
  double m_dStart = 0;
  double m_dNextDraw = 0;
  size_t m_nShownColumns = 0;
  bool m_bActive = false;
};
