// The analyser's error codes and its process-wide last-error code.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t kErrorOutOfMemory = 4000;
// A bad input name, or a local file that cannot be read.
constexpr int32_t kErrorBadInput = 4001;
// Set while a parse error is reported, before its line is known.
constexpr int32_t kErrorParse = 4002;
// A parser event that has no element to belong to.
constexpr int32_t kErrorNoElement = 4003;
// A parse error is this plus the line (from 1) the parser stopped at.
constexpr int32_t kErrorParseAtLine = 5000;
// That code for a parse error at `line`, formed in 64 bits: a document may
// have more lines than 32 bits hold.
constexpr int64_t parseErrorCode(int64_t line) { return kErrorParseAtLine + line; }

// Last failure of the analyser or its handlers: one of the codes above, or
// the resource managers' own code. Never cleared. Atomic: the threads of one
// analysis may each report out of memory.
extern std::atomic<int64_t> g_nLastError;
