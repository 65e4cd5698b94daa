#include "app/progress_line.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

#include "input/input_name.h"

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Terminal columns of a UTF-8 text, taking every character as one column.
size_t columns(const std::string& text) {
  size_t n = 0;
  for (char c : text)
    if (!isContinuationByte(c)) ++n;
  return n;
}

// The last n characters of a UTF-8 text.
std::string lastCharacters(const std::string& text, size_t n) {
  size_t start = text.size();
  size_t taken = 0;
  while (start > 0 && taken < n) {
    --start;
    if (!isContinuationByte(text[start])) ++taken;
  }
  while (start < text.size() && isContinuationByte(text[start])) ++start;
  return text.substr(start);
}

void writeToStandardError(const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(STDERR_FILENO, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // A terminal that refuses the line only loses the line.
    data += written;
    left -= static_cast<size_t>(written);
  }
}

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int standardErrorColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

std::string formatByteCount(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // 1023.96 KiB would print as "1024.0 KiB": move up before rounding does.
  while (value >= 1023.95 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string formatTimeLeft(double seconds) {
  const long long whole = std::llround(seconds);
  char text[48];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld left", whole / 3600, whole / 60 % 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld left", whole / 60, whole % 60);
  return text;
}

std::string formatProgressLine(const std::string& name, int64_t bytesRead, int64_t expectedSize,
                               double seconds, int width) {
  std::string tail;
  const bool sized = expectedSize > 0 && bytesRead <= expectedSize;
  if (sized) {
    char share[8];
    std::snprintf(share, sizeof share, "%3d%%", static_cast<int>(bytesRead * 100 / expectedSize));
    tail = std::string("  ") + share + "  " + formatByteCount(bytesRead) + " of " + formatByteCount(expectedSize);
  } else {
    tail = "  " + formatByteCount(bytesRead);
  }
  if (seconds > 0) tail += "  " + formatByteCount(static_cast<int64_t>(bytesRead / seconds)) + "/s";
  if (sized && seconds > 0 && bytesRead > 0) {
    // At the rate so far; an estimate past a million hours says nothing.
    const double left = static_cast<double>(expectedSize - bytesRead) * seconds / static_cast<double>(bytesRead);
    if (left < 3.6e9) tail += "  " + formatTimeLeft(left);
  }

  std::string shownName = displayInputName(name);
  if (width <= 0) return shownName + tail;
  size_t limit = static_cast<size_t>(width - 1);
  if (columns(shownName) + tail.size() <= limit) return shownName + tail;
  if (limit >= tail.size() + 4) return "..." + lastCharacters(shownName, limit - tail.size() - 3) + tail;
  // Not even the figures fit with a name: the figures alone, cut.
  return tail.substr(2, limit);
}

CProgressLine::CProgressLine(Writer writer, Clock clock, Width width)
    : m_writer(std::move(writer)), m_clock(std::move(clock)), m_width(std::move(width)) {}

std::unique_ptr<CProgressLine> CProgressLine::forStandardError() {
  if (!isatty(STDERR_FILENO)) return nullptr;
  return std::make_unique<CProgressLine>(writeToStandardError, monotonicSeconds, standardErrorColumns);
}

void CProgressLine::onInputStart(const char* name, int64_t expectedSize) {
  m_szName = name != nullptr ? name : "";
  m_bActive = false;
  m_nShownColumns = 0;
  m_nNextCheck = kCheckBytes;
  m_dStart = m_clock();
  if (expectedSize > kProgressThreshold) {
    m_bActive = true;
    draw(0, expectedSize, m_dStart);
  }
}

void CProgressLine::onInputProgress(int64_t bytesRead, int64_t expectedSize) {
  if (bytesRead < m_nNextCheck) return;
  m_nNextCheck = bytesRead + kCheckBytes;
  if (!m_bActive) {
    // A download may announce a large size only now; an unknown size is
    // large once that much was read.
    if (expectedSize <= kProgressThreshold && bytesRead <= kProgressThreshold) {
      // Look again right past the threshold, not up to a checkpoint later.
      if (m_nNextCheck > kProgressThreshold + 1 && bytesRead <= kProgressThreshold)
        m_nNextCheck = kProgressThreshold + 1;
      return;
    }
    m_bActive = true;
    draw(bytesRead, expectedSize, m_clock());
    return;
  }
  double now = m_clock();
  if (now >= m_dNextDraw) draw(bytesRead, expectedSize, now);
}

void CProgressLine::onInputEnd() {
  if (m_bActive && m_nShownColumns > 0) {
    // Carriage return, blanks over the line, carriage return.
    std::string blank(m_nShownColumns + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    m_writer(blank);
  }
  m_bActive = false;
  m_nShownColumns = 0;
}

void CProgressLine::draw(int64_t bytesRead, int64_t expectedSize, double now) {
  std::string text = formatProgressLine(m_szName, bytesRead, expectedSize, now - m_dStart, m_width());
  size_t shown = columns(text);
  std::string output = "\r" + text;
  // Blank what a longer earlier line left behind.
  if (shown < m_nShownColumns) output.append(m_nShownColumns - shown, ' ');
  m_writer(output);
  m_nShownColumns = shown;
  m_dNextDraw = now + kRedrawSeconds;
}
