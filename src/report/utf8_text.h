// Texts for the UTF-8 outputs (JSON figures, the batch index).
#pragma once

#include <string>
#include <string_view>

// Node values are held as single-byte text (each byte a code point below
// 256, see narrowUtf8): every byte from 0x80 up becomes its two-byte form.
std::string latin1ToUtf8(std::string_view text);

// A name (an input name as given, an element or attribute name as the
// parser gave it): valid UTF-8 stays as it is; any other text is read as
// single-byte text.
std::string nameToUtf8(std::string_view name);
