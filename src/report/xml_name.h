// Whether a text read back from JSON is a name the XML parser could have
// given: the Name production of XML 1.0 (fifth edition), on UTF-8, with the
// three letters expat adds in ISO-8859-1 documents.
#pragma once

#include <string_view>

// An element or attribute name, prefixed or not ("a", "x:a", "_:-.9").
bool isXmlName(std::string_view name);

// A namespace prefix as a declaration gives it: "" for the default
// namespace, else what follows "xmlns:" in an attribute name.
bool isDeclaredPrefix(std::string_view prefix);
