// Which texts read back from JSON count as names the parser could have given.
#include <gtest/gtest.h>

#include <string>

#include "report/xml_name.h"

namespace {

TEST(XmlName, NamesOfTheNameProductionOnUtf8) {
  struct Case {
    std::string text;
    bool name;
    bool prefix;  // as the part after "xmlns:"
  } cases[] = {
      {"a", true, true},
      {"x:item", true, true},
      {":a", true, true},
      {"a:", true, true},
      {"a:b:c", true, true},
      {"_-.9", true, true},
      {"caf\xc3\xa9", true, true},                 // U+00E9
      {"\xc2\xaa\xc2\xb5\xc2\xba", true, true},    // the ISO-8859-1 letters expat adds
      {"a\xcc\x80\xc2\xb7", true, true},           // a combining mark and the middle dot after the first
      {"\xe4\xb8\xad\xe6\x96\x87", true, true},    // CJK
      {"\xf0\x90\x80\x80", true, true},            // U+10000
      {"", false, true},                           // the default namespace's prefix
      {"1a", false, true},                         // a NameChar, not a start
      {"-a", false, true},
      {"\xc2\xb7", false, true},
      {"a b", false, false},
      {"a}", false, false},
      {"a\"", false, false},
      {std::string("a\0b", 3), false, false},
      {"a\t", false, false},
      {"\xc3\x97", false, false},                  // U+00D7, multiplication sign
      {"\xe2\x80\xae", false, false},              // U+202E, a bidi override
      {"\xff", false, false},                      // no UTF-8
      {"\xc0\x80", false, false},                  // overlong
      {"a\xed\xa0\x80", false, false},             // a surrogate
      {"a\xc3", false, false},                     // cut short
      {"\xf3\xb0\x80\x80", false, false},          // U+F0000, past the production
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isXmlName(c.text), c.name) << c.text;
    EXPECT_EQ(isDeclaredPrefix(c.text), c.prefix) << c.text;
  }
}

}  // namespace
