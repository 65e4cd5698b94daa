/*
 * Checks how a text value gets a kind and how a node settles on one kind for all its values. It
 * starts with single texts, goes on to the three samples a node takes (its first values, its last
 * values and a random draw) and to the vote that joins them, and ends with whole XML documents.
 * The random draws come from one generator shared by all nodes, so tests that depend on it reset
 * it first and then use the next number to tell how many draws were made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/element.h"
#include "model/value_classification.h"
#include "model/value_kind.h"
#include "model/value_shape.h"
#include "stats/stats_fixture.h"

namespace {

// The length is passed along with the text, so the node need not measure it.
void addValues(CNode& node, const std::vector<std::string>& values) {
  for (const std::string& value : values) node.addValue(value.c_str(), value.size());
}

std::vector<std::string> repeated(const std::string& value, int times) {
  return std::vector<std::string>(static_cast<size_t>(times), value);
}

// Each text is classified alone, without a node, so a failure here points at the shape rules and
// not at sampling or voting.
TEST(ValueKinds, BucketOfOneValue) {
  struct Row {
    std::string value;
    int kind;
  };
  // Many rows sit one character away from an accepted form, which pins the edges of each rule. For
  // example, 10:30-0500 is a date but 10:30+020 is not, and a two-digit year passes with slashes
  // (1/2/02) but not with dots (27.07.02).
  const Row rows[] = {
      // Dates and times: the shapes are checked, not the calendar.
      {"2002-07-27", kValueDate},
      {"2002-07-27T10:30", kValueDate},
      {"2002-07-27 10:30:00.25+02:00", kValueDate},
      {"2002-13-45T99:99:99Z", kValueDate},
      {"10:30", kValueDate},
      {"9:05:00", kValueDate},
      {"10:30:00.5Z", kValueDate},
      {"10:30-0500", kValueDate},
      {"27/07/2002", kValueDate},
      {"1/2/02", kValueDate},
      {"2002/7/27", kValueDate},
      {"27.07.2002", kValueDate},
      {"2002-7-27x", kValueNone},
      {"2002-07-27Z", kValueNone},
      {"2002-07-27T", kValueNone},
      {"10:3", kValueNone},
      {"100:30", kValueNone},
      {"10:30:", kValueNone},
      {"10:30.", kValueNone},
      {"10:30+2", kValueNone},
      {"10:30+02", kValueNone},
      {"10:30+020", kValueNone},
      {"1//", kValueNone},
      {"27/07/200", kValueNone},
      {"2002/07/270", kValueNone},
      {"1.2.3", kValueNone},
      {"27.07.02", kValueNone},
      // Integers.
      {"12", kValueNumber},
      {"-5", kValueNumber},
      {"+7", kValueNumber},
      {"+-", kValueNone},
      {"-", kValueNone},
      // Decimals.
      {"3.14", kValueFloat},
      {".5", kValueFloat},
      {"5.", kValueFloat},
      {"1e5", kValueFloat},
      {"1E5", kValueFloat},
      {"-2.5e-3", kValueFloat},
      {"+1.5E+10", kValueFloat},
      {".", kValueNone},
      {"1e", kValueNone},
      {"e5", kValueNone},
      {"1.5e+", kValueNone},
      {"12.5%", kValueNone},
      // Currency.
      {"$12", kValueCurrency},
      {"12.50 \u20ac", kValueCurrency},
      {"EUR 1,200.00", kValueCurrency},
      {"-\u00a33", kValueCurrency},
      {"\u00a5 500", kValueCurrency},
      {"12CHF", kValueCurrency},
      {"-12 USD", kValueCurrency},
      {"$", kValueNone},
      {"$ 12", kValueCurrency},
      {"$  12", kValueNone},  // two spaces
      {"$12.", kValueNone},
      {"$-12", kValueNone},
      {"- $12", kValueNone},
      {"$12 $", kValueNone},
      {"ISO 8601", kValueNone},
      {"RFC 822", kValueNone},
      {"usd 5", kValueNone},
      {"\xA3" "5", kValueNone},  // a Latin-1 pound sign is no UTF-8 one
      // Web addresses: the scheme in any case, something after it, no blank.
      {"HTTP://X", kValueUrl},
      {"https://x", kValueUrl},
      {"Ftp://host/file", kValueUrl},
      {"http://user@host.org", kValueUrl},  // before the mail rule
      {"http://\u4f8b.jp", kValueUrl},
      {"http://", kValueNone},
      {"http:/x", kValueNone},
      {"http://a b", kValueNone},
      {"file://x", kValueNone},
      // Mail addresses.
      {"a@b.c", kValueEmail},
      {"\u00e9t\u00e9@exemple.fr", kValueEmail},
      {"a@b", kValueNone},
      {"a b@c.d", kValueNone},
      {"@b.c", kValueNone},
      {"a@.bc", kValueNone},
      {"a@bc.", kValueNone},
      {"a@b@c.d", kValueNone},
      // Blanks around the value do not count, blanks inside do.
      {"    42", kValueNumber},
      {"\t\r\n3.5\n  ", kValueFloat},
      {" 10:30 ", kValueDate},
      {"\x01" "a@b.c\x20", kValueEmail},
      {"4 2", kValueNone},
      {"   ", kValueNone},
      {"", kValueNone},
      {"\xB2", kValueNone},  // superscript two is no digit
      {"word", kValueNone},
  };
  for (const Row& row : rows) EXPECT_EQ(valueKindOf(row.value.data(), row.value.size()), row.kind) << row.value;
  EXPECT_EQ(valueKindOf(nullptr, 3), kValueNone);
  // The three bytes are a blank and 12, which is a number. Reading on to the x would leave a blank
  // inside the value and give no kind.
  EXPECT_EQ(valueKindOf(" 12 x", 3), kValueNumber);  // only the bytes given
}

// Each value adds one to the counter of its kind, and the highest counter wins. Equal counters are
// settled by a fixed order of kinds, not by which value came first: the mail address precedes $1
// in its row, yet currency wins.
TEST(ValueKinds, TallyWinnerAndTies) {
  struct Row {
    std::vector<std::string> values;
    int kind;
  };
  const std::vector<Row> rows = {
      {{"1", "1.5"}, kValueFloat},          // decimal before integer on a tie
      {{"a@b.c", "$1"}, kValueCurrency},    // currency before mail
      {{"http://a", "27/07/2002"}, kValueDate},
      {{"a@b.c", "a@c.d", "1"}, kValueEmail},  // the highest counter wins
      {{"x", "y"}, kValueNone},
      {{"", "x"}, kValueNone},
  };
  for (const Row& row : rows) {
    CElement node(nullptr, nullptr, "n");
    addValues(node, row.values);
    // The message prints the first value, so each row needs at least one.
    EXPECT_EQ(node.classifyFirstValues(), row.kind) << row.values[0];
  }
}

// The 39 values split exactly into the first 20 and the last 19, so the two samples share no value
// and each sees a single kind.
TEST(ValueKinds, FirstTwentyAndLastNineteen) {
  CElement node(nullptr, nullptr, "n");
  addValues(node, repeated("1", 20));
  addValues(node, repeated("a@b.c", 19));
  EXPECT_EQ(node.classifyFirstValues(), kValueNumber);
  EXPECT_EQ(node.classifyLastValues(), kValueEmail);

  // Ten 7 then ten 7.5: the first sample ties and the decimal bucket wins;
  // the last 19 hold nine 7 and ten 7.5.
  CElement sevens(nullptr, nullptr, "n");
  addValues(sevens, repeated("7", 10));
  addValues(sevens, repeated("7.5", 10));
  EXPECT_EQ(sevens.classifyFirstValues(), kValueFloat);
  EXPECT_EQ(sevens.classifyLastValues(), kValueFloat);
  // The first two arguments agree on the decimal kind, so the integer kind given for the random
  // sample is outvoted.
  sevens.voteValueKind(sevens.classifyFirstValues(), sevens.classifyLastValues(), kValueNumber);
  EXPECT_EQ(sevens.getValueKind(), kValueFloat);

  // 20 values: the last sample leaves the first value out.
  CElement twenty(nullptr, nullptr, "n");
  // Texts without a kind add to no counter, so a single 1 decides the first sample against
  // nineteen x. A last sample of 20 would include that 1 and report a number, which makes this the
  // case that pins the width of 19.
  addValues(twenty, {"1"});
  addValues(twenty, repeated("x", 19));
  EXPECT_EQ(twenty.classifyFirstValues(), kValueNumber);
  EXPECT_EQ(twenty.classifyLastValues(), kValueNone);
}

// A kind needs two of the three votes. With 1, 2, 2 the result is 2, while 1, 2, 3 has no majority
// and gives 0.
TEST(ValueKinds, Vote) {
  struct Row {
    int first, last, sampled, kind;
  };
  const Row rows[] = {
      {1, 1, 2, 1}, {1, 2, 1, 1}, {1, 2, 2, 2}, {1, 2, 3, 0}, {0, 0, 7, 0}, {1, 7, 0, 0},
  };
  for (const Row& row : rows) {
    CElement node(nullptr, nullptr, "n");
    // Starting from a kind that no row expects shows that the vote overwrites the old kind, also
    // when the result is 0.
    node.setValueKind(5);
    node.voteValueKind(row.first, row.last, row.sampled);
    EXPECT_EQ(node.getValueKind(), row.kind) << row.first << row.last << row.sampled;
  }
}

// Sampled kinds depend on these exact numbers, so another generator could change the kind of a
// node with mixed values.
TEST(ValueKinds, GeneratorIsTheReferenceSequence) {
  resetRandom();
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int32_t value : expected) EXPECT_EQ(nextRandom(), value);
  resetRandom();
  EXPECT_EQ(nextRandom(), 41);
}

// The index is r times the count, divided by 32767 and rounded down: 3 x 10922 = 32766 gives 0, 3
// x 10923 = 32769 gives 1. The top value 32767 would give the count itself, one past the end, and
// is mapped to 0 instead.
TEST(ValueKinds, SampleIndexForThreeValues) {
  struct Row {
    int32_t r, index;
  };
  // 3 x r below 32767 gives 0, below twice 32767 gives 1, above gives 2.
  const Row rows[] = {{0, 0}, {10922, 0}, {10923, 1}, {21844, 1}, {21845, 2}, {32766, 2}, {32767, 0}};
  for (Row row : rows) EXPECT_EQ(sampleIndex(row.r, 3), row.index) << row.r;
  EXPECT_EQ(sampleIndex(32767, 1), 0);
  EXPECT_EQ(sampleIndex(32767, 2000000000), 0);
  // The product is about 6.5 x 10^13, so it needs 64 bits. The quotient lies some 61037.02 below
  // 2000000000, which rounds down to this index.
  EXPECT_EQ(sampleIndex(32766, 2000000000), 1999938962);  // no 32-bit overflow
}

// The 21st number after a reset is the yardstick: seeing it next means exactly twenty draws were
// made.
TEST(ValueKinds, SamplingDrawsTwentyTimesAndNothingWithoutValues) {
  resetRandom();
  for (int i = 0; i < 20; ++i) nextRandom();
  int32_t twentyFirst = nextRandom();

  CElement empty(nullptr, nullptr, "n");
  resetRandom();
  EXPECT_EQ(empty.classifySampledValues(), kValueNone);
  // 41 is the first number after a reset, so the empty node drew nothing.
  EXPECT_EQ(nextRandom(), 41);

  CElement single(nullptr, nullptr, "n");
  addValues(single, {"12"});
  resetRandom();
  EXPECT_EQ(single.classifySampledValues(), kValueNumber);
  // A single value is still drawn twenty times, although each draw can only pick that one.
  EXPECT_EQ(nextRandom(), twentyFirst);
}

TEST(ValueKinds, ProcessClassifiesEveryNodeAndDrawsOnlyForNodesWithValues) {
  CAppLogic logic;
  resetRandom();
  // The assertion stops the test if the document fails to parse, before the lookups below use its
  // elements.
  ASSERT_EQ(stats_test::analyse(logic,
                                "<r id=\"5\" e=\"\"><n>12</n><f>3.14</f><d>27/07/2002</d><m>a@b.c</m>"
                                "<u>http://x</u><c>$12</c><e>12.50 \xE2\x82\xAC</e><w>word</w><z/></r>"),
            1);
  // Nine nodes hold values (id and the eight text elements): 180 draws.
  int32_t next = nextRandom();
  // Skipping 180 numbers after a fresh reset must lead to the same next number as the analysis
  // did. One node more or less would shift it by twenty.
  resetRandom();
  for (int i = 0; i < 180; ++i) nextRandom();
  EXPECT_EQ(next, nextRandom());

  struct Row {
    const char* path;
    int kind;
  };
  // The element w has a value without a kind and z has no value at all, yet both end at 0. Only
  // the draw count above tells them apart.
  const Row rows[] = {{"", 0},  {"r", 0},  {"r/n", 1}, {"r/f", 2}, {"r/d", 3}, {"r/m", 7},
                      {"r/u", 6}, {"r/c", 5}, {"r/e", 5}, {"r/w", 0}, {"r/z", 0}};
  for (Row row : rows) EXPECT_EQ(stats_test::elementAt(logic, row.path)->getValueKind(), row.kind) << row.path;
  // The attribute e is empty while the child element e holds a currency amount, so equal names
  // must not share a kind.
  CElement* r = stats_test::elementAt(logic, "r");
  EXPECT_EQ(r->findAttribute("id")->getValueKind(), kValueNumber);
  EXPECT_EQ(r->findAttribute("e")->getValueKind(), kValueNone);
}

TEST(ValueKinds, ParseErrorLeavesKindsAtZero) {
  CAppLogic logic;
  // Both n elements close before the mismatched end tag, so r/n is in the tree with its numbers.
  // Its kind stays 0 because a failed parse leaves the nodes unclassified.
  ASSERT_EQ(stats_test::analyse(logic, "<r><n>12</n><n>13</n></x>"), 0);
  EXPECT_EQ(stats_test::elementAt(logic, "r/n")->getValueKind(), kValueNone);
}

}  // namespace
