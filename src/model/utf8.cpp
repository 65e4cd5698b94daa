/*
 * Decodes UTF-8 one character at a time and narrows a whole text to single bytes, stopping at the
 * first negative code from the decoder.
 */
#include "model/utf8.h"

int decodeUtf8Char(const char*& cursor) {
  unsigned char lead = static_cast<unsigned char>(*cursor);
  if (lead == 0) return -1;
  ++cursor;
  if (lead < 0x80) return lead;
  if (lead < 0xC0) return 128;

  // Continuation bytes: the lead byte's leading 1 bits, minus one.
  int leadingOnes = 0;
  for (int bit = 7; bit >= 0 && (lead & (1 << bit)); --bit) ++leadingOnes;
  int continuation = leadingOnes - 1;
  if (continuation > 5) return 128;
  // Keeps the payload bits of the lead byte: 0xC3 has one continuation byte, so the mask is 0x1F,
  // and 0xC3 0xA9 gives 3 * 64 + 41 = 233.
  int code = lead & ((1 << (6 - continuation)) - 1);
  for (int k = 0; k < continuation; ++k) {
    unsigned char next = static_cast<unsigned char>(*cursor);
    if (next == 0) return -1;
    if ((next & 0xC0) != 0x80) return 128;
    code = code * 64 + (next & 0x3F);
    ++cursor;
  }
  return code;
}

int narrowUtf8(const char* source, char* destination) {
  int replaced = 0;
  for (;;) {
    int code = decodeUtf8Char(source);
    if (code < 0) break;
    if (code < 256) {
      *destination++ = static_cast<char>(code);
    } else {
      *destination++ = ' ';
      ++replaced;
    }
  }
  *destination = '\0';
  return replaced;
}
