#include "base/log.h"

#include <cstring>
#include <mutex>
#include <string>

#ifndef QUARVEL_LOG_DEFAULT
#define QUARVEL_LOG_DEFAULT 0
#endif

int g_bLogEnabled = QUARVEL_LOG_DEFAULT;
int g_nLogLevel = 2;
FILE* g_pLogFile = nullptr;

namespace {
constexpr size_t kMaxMessage = 4095;
// The analysis side of an input may report an error while the reading side
// does: lines stay whole.
std::mutex g_logMutex;
// Where the log opens: set before the first message, read under the lock.
std::string g_szLogPath = "logfile.log";
thread_local CLogSink* t_pLogSink = nullptr;
}

void redirectLog(CLogSink* sink) { t_pLogSink = sink; }

CLogSink* currentLogSink() { return t_pLogSink; }

void writeLogFile(const char* text, size_t length) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  if (g_pLogFile == nullptr) {
    g_pLogFile = std::fopen(g_szLogPath.c_str(), "w+");
    if (g_pLogFile == nullptr) return;
  }
  std::fwrite(text, 1, length, g_pLogFile);
  std::fflush(g_pLogFile);
}

void setLogDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_szLogPath = directory.empty() ? "logfile.log"
                                  : directory + (directory.back() == '/' ? "" : "/") + "logfile.log";
}

// Both work in fixed buffers on the stack: they report out-of-memory
// failures, so they must not allocate themselves.
void logText(int level, const char* text) {
  if (!isLogged(level)) return;
  if (text == nullptr || text[0] == '\0') return;

  char copy[kMaxMessage + 1];
  const size_t length = strnlen(text, kMaxMessage);
  std::memcpy(copy, text, length);
  for (size_t i = 0; i < length; ++i) {
    unsigned char b = static_cast<unsigned char>(copy[i]);
    if ((b < 0x20 || b > 0x7F) && b != '\r' && b != '\n') copy[i] = ' ';
  }

  if (t_pLogSink != nullptr)
    t_pLogSink->writeLog(copy, length);
  else
    writeLogFile(copy, length);
}

void logError(int level, const char* where, const char* what) {
  if (where == nullptr || what == nullptr) return;
  const size_t whereLength = std::strlen(where);
  if (whereLength > kMaxMessage) return;
  char joined[kMaxMessage + 1];
  std::memcpy(joined, where, whereLength);
  const size_t whatLength = strnlen(what, kMaxMessage - whereLength);
  std::memcpy(joined + whereLength, what, whatLength);
  joined[whereLength + whatLength] = '\0';
  logText(level, joined);
}

void closeLogForTests() {
  if (g_pLogFile != nullptr) std::fclose(g_pLogFile);
  g_pLogFile = nullptr;
}
