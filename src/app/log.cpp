/*
 * Writes messages to a log file that is opened when the first one passes the filters. logError
 * joins its two texts and hands them to logText, which filters, cleans and writes them under the
 * global switch and level.
 */
#include "app/log.h"

#include <cstring>
#include <string>

#ifndef QUARVEL_LOG_DEFAULT
#define QUARVEL_LOG_DEFAULT 0
#endif

int g_bLogEnabled = QUARVEL_LOG_DEFAULT;
int g_nLogLevel = 2;
FILE* g_pLogFile = nullptr;
int32_t g_nLastError = 0;

namespace {
constexpr size_t kMaxMessage = 4095;
}

void logText(int level, const char* text) {
  if (!g_bLogEnabled) return;
  if (text == nullptr || text[0] == '\0') return;
  if (level > g_nLogLevel) return;

  // strnlen bounds the scan as well as the copy.
  std::string copy(text, strnlen(text, kMaxMessage));
  for (char& c : copy) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 || b > 0x7F) && b != '\r' && b != '\n') c = ' ';
  }

  if (g_pLogFile == nullptr) {
    g_pLogFile = std::fopen("logfile.log", "w+");
    if (g_pLogFile == nullptr) return;
  }
  std::fwrite(copy.data(), 1, copy.size(), g_pLogFile);
  // Flushed per message, so that a crash does not lose text left in the stdio buffer.
  std::fflush(g_pLogFile);
}

void logError(int level, const char* where, const char* what) {
  if (where == nullptr || what == nullptr) return;
  if (std::strlen(where) > kMaxMessage) return;
  std::string joined = std::string(where) + what;
  if (joined.size() > kMaxMessage) joined.resize(kMaxMessage);
  logText(level, joined.c_str());
}

void closeLogForTests() {
  if (g_pLogFile != nullptr) std::fclose(g_pLogFile);
  // With the pointer null, the next message reopens the file, and "w+" empties it.
  g_pLogFile = nullptr;
}
