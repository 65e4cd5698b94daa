// The tests that sort a node value into a kind bucket, and the process-wide
// pseudo-random generator of the sampled classification.
#pragma once

#include <cstddef>
#include <cstdint>

class CElement;

// Each test takes a terminated single-byte text (null counts as empty) and
// gives 1 or 0. Bytes 0x80 to 0xFF are never digits.
int isDigitsOrSep(const char* text, char separator);
int isNumberChars(const char* text);   // digits, '.', 'e', '-', '+'
int isIntegerChars(const char* text);  // digits, '-', '+'
int isDateOrTime(const char* text);    // two '/' or two ':' among digits
int isCurrencyText(const char* text);  // '$', 0xA3 or 0x80 anywhere
int isWebAddress(const char* text);    // begins with "http://", any case
int hasAtSign(const char* text);

// The kind a single value votes for (0 when it falls into no bucket).
int valueKindOf(const char* text);
// The same for a text of `length` bytes, in one pass over it; the text
// ends at its first 0 byte, as the terminated tests read it.
int valueKindOf(const char* text, size_t length);

// The value index that the draw r (0 to 32767) picks among n values:
// r x n / 32767 in wide integers, the index n (r = 32767) becoming 0.
int32_t sampleIndex(int32_t r, int32_t n);

// The next number of the generator, 0 to 32767. One generator for the whole
// process: it starts from a fixed state, is never reseeded, and its sequence
// continues across nodes and inputs.
int32_t nextRandom();
// Puts the generator back to its starting state. For tests only.
void resetRandomForTests();

// The post-pass of the value kinds: every node of the subtree gets the kind
// its first, last and sampled values vote for.
void classifyValues(CElement* element);
