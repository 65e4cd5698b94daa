// The log writer, shared by every component: logfile.log, written only when
// the build switched logging on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Log switch, fixed at build time (QUARVEL_ENABLE_LOG); nothing changes it at
// run time. Tests may set it to exercise the writer.
extern int g_bLogEnabled;
// Messages of a level above this threshold are dropped.
extern int g_nLogLevel;
// "logfile.log" (in the working directory unless setLogDirectory moved it),
// opened at the first message that passes the filters.
extern FILE* g_pLogFile;

// True when a message of that level would be written.
inline bool isLogged(int level) { return g_bLogEnabled != 0 && level <= g_nLogLevel; }

// Writes text to logfile.log when logging is on and level <= g_nLogLevel.
// The text is cut to 4095 characters and every byte outside 0x20..0x7F other
// than CR and LF becomes a blank. The file is flushed after every message.
void logText(int level, const char* text);

// Logs `where` immediately followed by `what` (no separator), cut to 4095.
void logError(int level, const char* where, const char* what);

// Puts logfile.log into that directory ("" is the working directory). Takes
// effect when the log opens, at its first message.
void setLogDirectory(const std::string& directory);

// Where one thread's log messages go instead of logfile.log: a batch that
// runs several inputs at once holds each input's messages back until every
// earlier input's are written. Called with the message as logText would
// write it (filtered and cut); must not throw.
class CLogSink {
 public:
  virtual ~CLogSink() = default;
  virtual void writeLog(const char* text, size_t length) = 0;
};
// The calling thread's messages go to sink from now on (null: the file).
void redirectLog(CLogSink* sink);
CLogSink* currentLogSink();
// Writes text to logfile.log as it is, past any redirection (a sink's own
// output); opens the file at the first write.
void writeLogFile(const char* text, size_t length);

// Closes the log file (tests only; the program leaves it to process exit).
void closeLogForTests();
