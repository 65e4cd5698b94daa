#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "stats/markup_scanner.h"
#include "stats/stats_fixture.h"

namespace {

TEST(MarkupScanner, SurplusSpacesOfOneChunk) {
  struct Row {
    const char* text;
    int32_t count;
  };
  const Row rows[] = {
      {"<a b=\"1\" c=\"2\">", 0},
      {"<a b=\"1\"   c=\"2\">", 2},
      {"<a b=\"1\" c=\"2\"   >", 2},
      {"<a   b=\"1\">", 4},  // after the element name: counted twice
      {"</a   >", 4},
      {"<a b  =  \"1\">", 2},
      {"<a b='1'  c=2  d>", 2},  // single quotes, an unquoted value, a name alone
      {"<!--     -->", 0},
      {"<?xml  version=\"1.0\"?>", 0},
      {"<a b=\"x   y\">", 0},
      {"<a\n    b=\"1\"\n    c=\"2\">", 12},  // 6 per indented line
      {"<a b=\"1\"\tc=\"2\">", 0},           // a tab is part of a name
      {"<a  b=\"1\">text  more<c  d=\"2\"/>", 4},
      {"no tag at all    ", 0},
      {"abc<", 0},
      {"<a b=\"x   ", 0},  // cut inside a quoted value
      {"", 0},
  };
  for (const Row& row : rows) EXPECT_EQ(countAttributeSpacing(row.text), row.count) << row.text;
}

TEST(MarkupScanner, FindTagBounds) {
  const char* text = "x<a b=\"1\">y<c>";
  int32_t length = static_cast<int32_t>(std::strlen(text));
  TagScan first = findTag(text, length, 0);
  EXPECT_TRUE(first.found);
  EXPECT_EQ(first.tagStart, 1);
  EXPECT_EQ(first.tagEnd, 9);
  TagScan second = findTag(text, length, first.tagEnd + 1);
  EXPECT_TRUE(second.found);
  EXPECT_EQ(second.tagStart, 11);
  EXPECT_EQ(second.tagEnd, 13);
  EXPECT_FALSE(findTag(text, length, second.tagEnd + 1).found);

  // "<" as the last byte: nothing found.
  EXPECT_FALSE(findTag("ab<", 3, 0).found);
  // A tag without ">" ends at the end of the chunk.
  TagScan open = findTag("<a b=\"x  ", 9, 0);
  EXPECT_TRUE(open.found);
  EXPECT_EQ(open.tagEnd, 9);
}

TEST(MarkupScanner, ReadTokenResumePositions) {
  struct Row {
    const char* text;
    int32_t start;
    bool nameFound;
    int32_t resume, count;
  };
  const Row rows[] = {
      {"<a   b=\"1\">", 1, true, 1, 2},   // name alone: resume at its last character
      {"<a   b=\"1\">", 2, true, 9, 2},   // leading spaces, then a quoted value
      {"<a b=\"1", 3, true, 7, 0},        // no closing quote: resume at the end
      {"<a b=v >", 3, true, 5, 0},        // unquoted value: its last character
      {"<a   >", 2, false, -1, 2},        // stops before a name: resume unchanged
      {"<a>", 1, true, 1, 0},
      {"<a  ", 1, true, 3, 1},            // spaces up to the end
  };
  for (const Row& row : rows) {
    int32_t count = 0;
    int32_t resume = -1;
    int32_t length = static_cast<int32_t>(std::strlen(row.text));
    EXPECT_EQ(readToken(row.text, length, row.start, count, resume), row.nameFound) << row.text << " " << row.start;
    EXPECT_EQ(resume, row.resume) << row.text << " " << row.start;
    EXPECT_EQ(count, row.count) << row.text << " " << row.start;
  }
}

TEST(MarkupScanner, ChunksAreScannedSeparately) {
  // The four spaces between the attributes fall on both sides of the
  // 1024-byte boundary: two runs of 2 count 1 (the second run is in a tag
  // tail the next chunk never examines); undivided they count 3.
  std::string head = "<r>";
  std::string tag = "<e a=\"1\"  ";
  std::string filler(1024 - head.size() - tag.size(), 'x');
  std::string cut = head + filler + tag + "  b=\"2\"/></r>";
  ASSERT_EQ(cut.substr(1022, 4), "    ");
  std::string whole = head + filler.substr(0, 100) + tag + "  b=\"2\"/></r>";
  struct Row {
    std::string xml;
    int32_t spacing;
  };
  for (const Row& row : {Row{cut, 1}, Row{whole, 3}}) {
    CAppLogic logic;
    ASSERT_EQ(stats_test::analyse(logic, row.xml), 1);
    EXPECT_EQ(logic.getAttributeSpacing(), row.spacing);
  }
}

}  // namespace
