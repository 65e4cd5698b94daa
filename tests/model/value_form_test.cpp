#include <gtest/gtest.h>

#include <cstring>

#include "model/value_form.h"

namespace {

constexpr uint8_t kNumber = kFormInteger | kFormDecimal | kFormDouble;

TEST(ValueForms, LexicalFormsOfTheDatatypes) {
  const struct {
    const char* text;
    uint8_t forms;
  } cases[] = {
      {"42", kNumber},
      {" -7\n", kNumber},  // blanks around are collapsed
      {"+0", kNumber},
      {"3.25", kFormDecimal | kFormDouble},
      {".5", kFormDecimal | kFormDouble},
      {"5.", kFormDecimal | kFormDouble},
      {"1e3", kFormDouble},
      {"-2.5E-2", kFormDouble},
      {"INF", kFormDouble},
      {"-INF", kFormDouble},
      {"NaN", kFormDouble},
      {"+INF", 0},
      {"1e", 0},
      {"1,5", 0},
      {"1 2", 0},
      {"2024-02-29", kFormDate},
      {"2023-02-29", 0},  // no such day
      {"2024-04-31", 0},
      {"0000-01-01", 0},
      {"2024-01-01Z", kFormDate},
      {"2024-01-01+14:00", kFormDate},
      {"2024-01-01+14:30", 0},
      {"2024-01-01-14:00", 0},
      {"2024-01-01T10:30:00", kFormDateTime},
      {"2024-01-01T10:30:00.25-05:00", kFormDateTime},
      {"2024-01-01T10:30", 0},
      {"2024-01-01 10:30:00", 0},
      {"10:30:00", kFormTime},
      {"23:59:59Z", kFormTime},
      {"10:30", 0},  // a time to the report's value kinds, not to the datatype
      {"24:00:00", 0},
      {"https://example.org/a?b=c#d", kFormAbsoluteUri},
      {"urn:isbn:0451450523", kFormAbsoluteUri},
      {"mailto:a@b.c", kFormAbsoluteUri},
      {"http://x/%41", kFormAbsoluteUri},
      {"http://x/%4", 0},
      {"http://x/a b", 0},
      {"http://x/#a#b", 0},
      {"/relative/path", 0},
      {"scheme:", 0},
      {"http://x/\xE9", 0},
      {"", 0},
      {"  ", 0},
      {"text", 0},
  };
  // The forms of this table; the token, NCName and boolean forms have their own.
  constexpr ValueForms kTheseForms = 0x7F;
  for (const auto& c : cases)
    EXPECT_EQ(valueFormsOf(c.text, std::strlen(c.text)) & kTheseForms, c.forms) << '"' << c.text << '"';
}

// The three forms beside the numbers, dates and URIs, and the edges where
// the forms must be what jing accepts (checked with jing: it rejects a zone
// west of -13:00, brackets outside an IP literal, an empty part before '#'
// or after "//").
TEST(ValueForms, TokensNamesBooleansAndTheValidatorsEdges) {
  constexpr ValueForms kWord = kFormToken | kFormNCName;
  const struct {
    const char* text;
    ValueForms forms;
  } cases[] = {
      {"open", kWord},
      {"true", kWord | kFormBoolean},
      {" false ", kFormNCName | kFormBoolean},  // collapsed for the boolean and the name, not a token
      {"True", kWord},
      {"1", kFormToken | kNumber},
      {"_a-b.c", kWord},
      {"-a", kFormToken},
      {"a:b", kFormToken | kFormAbsoluteUri},
      {"two words", kFormToken},
      {"two  spaces", 0},
      {"tab\there", 0},
      {"line\n", kFormNCName},  // collapsed: a name, not a token
      {"", kFormToken},
      {"caf\xC3\xA9", kFormToken},  // a name to XML, but not an ASCII one
      {"2000-02-29", kFormToken | kFormDate},
      {"1900-02-29", kFormToken},
      {"-0", kFormToken | kNumber},
      {"123456789012345678901234567890", kFormToken | kNumber},
      {"2024-01-01-13:00", kFormToken | kFormDate},
      {"2024-01-01-13:01", kFormToken},
      {"2024-01-01-14:00", kFormToken},
      {"2024-01-01+14:00", kFormToken | kFormDate},
      {"2024-01-01T12:00:00-13:30", kFormToken},
      {"12:00:00-12:59", kFormToken | kFormTime},
      {"a:/]", kFormToken},
      {"ftp://[::t]/", kFormToken},
      {"a:#", kFormToken},
      {"a://", kFormToken},
      {"a://b", kFormToken | kFormAbsoluteUri},
  };
  for (const auto& c : cases) EXPECT_EQ(valueFormsOf(c.text, std::strlen(c.text)), c.forms) << '"' << c.text << '"';
}

TEST(ValueForms, DatatypeByPreference) {
  EXPECT_STREQ(datatypeOfForms(kNumber), "integer");
  EXPECT_STREQ(datatypeOfForms(kFormDecimal | kFormDouble), "decimal");
  EXPECT_STREQ(datatypeOfForms(kFormDouble), "double");
  EXPECT_STREQ(datatypeOfForms(kFormAbsoluteUri), "anyURI");
  EXPECT_EQ(datatypeOfForms(0), nullptr);
}

}  // namespace
