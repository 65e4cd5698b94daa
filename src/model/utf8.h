// Narrowing of the parser's UTF-8 text to single-byte text.
#pragma once

// Decodes one character at *cursor and advances it: the code point, 128 for
// a malformed sequence (the cursor stays on a byte that breaks a sequence),
// or -1 at the end of the text (also for a sequence cut by the end).
int decodeUtf8Char(const char*& cursor);

// Converts a NUL-terminated UTF-8 text into destination (at most
// strlen(source) + 1 bytes): code points below 256 as that byte, others as a
// space. Returns the number of characters replaced by a space.
int narrowUtf8(const char* source, char* destination);
