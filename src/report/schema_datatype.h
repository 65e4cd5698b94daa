// The datatype a corpus schema gives to values: the most specific one
// whose lexical form every value of the corpus fits.
#pragma once

#include <string>

#include "report/schema_grammar.h"

// "xsd:integer", "xsd:date", ... or "text"; in this order of preference:
// integer, decimal, double, date, dateTime, time, anyURI. Empty values fit
// none of them, so a node with one is text.
std::string schemaDatatype(const CSchemaValues& values);
