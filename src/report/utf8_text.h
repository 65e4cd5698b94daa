// Texts from outside the parser for the UTF-8 outputs (the HTML report, the
// JSON figures, the batch index).
#pragma once

#include <string>
#include <string_view>

// A name from outside (an input name as given, a status that quotes one):
// valid UTF-8 stays as it is; any other text is read as ISO-8859-1, each
// byte from 0x80 up becoming its two-byte form.
std::string nameToUtf8(std::string_view name);
