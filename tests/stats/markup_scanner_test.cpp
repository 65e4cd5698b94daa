#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "stats/markup_scanner.h"
#include "stats/markup_scanner_reference.h"
#include "stats/stats_fixture.h"

namespace {

TEST(MarkupScanner, SurplusSpacesOfOneChunk) {
  struct Row {
    const char* text;
    int64_t count;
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

TEST(MarkupScanner, TagEndsAndTokenQuirks) {
  struct Row {
    const char* text;
    int64_t count;
  };
  const Row rows[] = {
      {"x<a b=\"1\">y  z<c>  ", 0},    // spaces between tags are not in a tag
      {"<a   b=\"1\">", 4},            // a name alone, then spaces: counted twice
      {"<a  ", 1},                      // spaces up to the end of the text
      {"<a b=v   >", 2},                // an unquoted value, then spaces
      {"<a b=\"1\" =\"2\"   c  d>", 0},  // a token without a name ends the tokens
      {"<>  <a  b>", 0},                // ">" right after "<" does not end the tag
      {"<  >  <a  b>", 3},              // ...but after a space it does
      {"<a b=\"x>y\"  c>", 1},          // ">" inside a quoted value
      {"<!DOCTYPE  a><a  b>", 2},        // a declaration passed over
      {"ab<", 0},
  };
  for (const Row& row : rows) EXPECT_EQ(countAttributeSpacing(row.text), row.count) << row.text;
}

// Scans text in pieces cut at the given offsets.
int64_t countInPieces(const std::string& text, const std::vector<size_t>& cuts) {
  CMarkupScanner scanner;
  size_t from = 0;
  for (size_t cut : cuts) {
    scanner.scan(text.data() + from, cut - from);
    from = cut;
  }
  scanner.scan(text.data() + from, text.size() - from);
  scanner.end();
  return scanner.count();
}

TEST(MarkupScanner, PiecesCountAsTheWholeText) {
  // Every cut of a tag and of its runs of spaces: the count of the whole.
  const std::string texts[] = {
      "<a   b=\"1\"    c=\'2\'  d  =  e   f>", "<a\n    b=\"1\"\n    c=\"2\">", "</a   >",
      "<!--    --><?p   q?><a  b='x  y'   >", "<>  <a  =1  b>", "<a b=\"never closed   ",
  };
  for (const std::string& text : texts) {
    const int64_t whole = countAttributeSpacing(text.c_str());
    EXPECT_EQ(whole, scanner_reference::countStream(text)) << text;
    for (size_t cut = 0; cut <= text.size(); ++cut) EXPECT_EQ(countInPieces(text, {cut}), whole) << text << " @" << cut;
    for (size_t a = 0; a <= text.size(); ++a)
      for (size_t b = a; b <= text.size(); ++b)
        ASSERT_EQ(countInPieces(text, {a, b}), whole) << text << " @" << a << "," << b;
  }
}

template <size_t N>
std::string bytesOf(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

TEST(MarkupScanner, ZeroByteEndsTheTagAndTheScanGoesOn) {
  struct Row {
    std::string bytes;
    int64_t count;
  };
  const Row rows[] = {
      {bytesOf("<a  b\0  c=1>  <d  e>"), 2 + 2},  // "<a  b" ends at the zero byte
      {bytesOf("<a b=\"\0\"  <c  d>"), 2},       // the quote does not run past it
      {bytesOf("\0\0<a  b>"), 2},
  };
  for (const Row& row : rows) {
    CMarkupScanner scanner;
    scanner.scan(row.bytes.data(), row.bytes.size());
    scanner.end();
    EXPECT_EQ(scanner.count(), row.count);
    EXPECT_EQ(scanner_reference::countStream(row.bytes), row.count);
  }
}

TEST(MarkupScanner, RandomStreamsInRandomPiecesMatchTheReference) {
  // Streams of the bytes the scanner knows, cut anywhere, against the plain
  // whole-text reading of the rules.
  std::mt19937 random(28);
  const char alphabet[] = {'<', '>', '!', '?', '=', '"', '\'', ' ', ' ', ' ', 'a', 'b', '\n', '\t', '/', '\0'};
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 80, ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < text.size(); cut += 1 + random() % 9) cuts.push_back(cut);
    ASSERT_EQ(countInPieces(text, cuts), scanner_reference::countStream(text)) << round;
  }
}

TEST(MarkupScanner, TagsAndRunsCutByChunkBoundariesCountWhole) {
  // Four spaces between two attributes, cut by the 1024-byte boundary in
  // the middle, and a tag cut just after its name: the same counts as with
  // nothing cut, at every read size.
  std::string head = "<r>";
  std::string tag = "<e a=\"1\"  ";
  std::string filler(1024 - head.size() - tag.size(), 'x');
  std::string cut = head + filler + tag + "  b=\"2\"/></r>";
  ASSERT_EQ(cut.substr(1022, 4), "    ");
  std::string whole = head + filler.substr(0, 100) + tag + "  b=\"2\"/></r>";
  std::string nameCut = head + std::string(1024 - 5, 'x') + "<e   f=\"1\"/></r>";
  ASSERT_EQ(nameCut.substr(1022, 2), "<e");
  struct Row {
    std::string xml;
    int64_t spacing;
  };
  for (const Row& row : {Row{cut, 3}, Row{whole, 3}, Row{nameCut, 4}}) {
    for (int size : {1, 7, 1024, 65536}) {
      CAppLogic logic;
      logic.setReadSize(size);
      ASSERT_EQ(stats_test::analyse(logic, row.xml), 1);
      EXPECT_EQ(logic.getAttributeSpacing(), row.spacing) << size;
    }
  }
}

}  // namespace
