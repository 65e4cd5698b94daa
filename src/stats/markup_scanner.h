// The raw markup scanner: surplus spaces inside the tags of one chunk.
//
// A lexical heuristic over one zero-terminated chunk text T of length L: it
// knows only "<", ">", "!", "?", "=", the two quotes and the space 0x20 (tabs
// and line ends are ordinary name characters). A run of k >= 2 spaces inside
// a tag counts k - 1. Chunks are scanned independently.
#pragma once

#include <cstdint>

struct TagScan {
  bool found = false;
  int32_t tagStart = 0;
  int32_t tagEnd = 0;
  // Surplus spaces counted by this call (also when nothing was found).
  int32_t count = 0;
};

// Each function takes a chunk text of `length` bytes that holds no 0 byte
// and is followed by one (text[length] == 0): the scan stops there.

// Finds the next tag at or after `from` and counts the surplus spaces in its
// names and values; comments, CDATA, declarations and processing
// instructions ("<!", "<?") are passed over without counting. The tag ends at
// the first ">" after the last token read, or at L.
TagScan findTag(const char* text, int32_t length, int32_t from);

// Reads one token from `start`: leading spaces, a name, and optionally "="
// and a value, adding surplus spaces to count. Returns whether a name was
// found; `resume` becomes the position the next token starts after (it is
// left unchanged when the call stops before a name). After a name without a
// value, resume is the name's last character, so the spaces behind it are
// counted again as the next token's leading spaces.
bool readToken(const char* text, int32_t length, int32_t start, int32_t& count, int32_t& resume);

// Scans one zero-terminated chunk tag by tag and returns the surplus spaces
// found inside its tags.
int32_t countAttributeSpacing(const char* text);
