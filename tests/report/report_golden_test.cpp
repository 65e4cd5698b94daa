// Golden reports: the HTML report's generated blocks and the text dump of
// three small documents, byte for byte. Every expected figure is worked out
// by hand from the counting rules; the comments give the less obvious sums.
#include <gtest/gtest.h>

#include <string>

#include "report/report_golden.h"

namespace {

using report_golden::Row;
using report_golden::chartTable;
using report_golden::dumpBlock;
using report_golden::logged;
using report_golden::table;

// Row gives only its comment a default, so a row with an empty value cell has to pass this text
// itself. It also stands for an empty comment where a helper takes the comment as a required
// argument.
const std::string kNbsp = "&nbsp;";

// ---------------------------------------------------------------------------
// one_pattern.xml (98 bytes, 4 line feeds):
//   <shop><!--hi-->
//    <item id="1"><name>ab</name></item>
//    <item id="2"><name>ab</name></item>
//   </shop>
// Tree: __root__ > shop(1) > item(2, @id 2) > name(2, texts ab ab).
// Depth slots 1, 2, 2: mean (0 + 2 + 4) / 5 = 1.2, shown 2.20; deviation
//   (1.2 + 2 x 0.2 + 2 x 0.8) / 5 = 0.64.
// Names: length 2 -> id x2 (4 bytes); length 4 -> shop 1, item 2, name 2,
//   each with an end tag: 8 + 16 + 16 = 40 bytes; the root raises the
//   maximum to 8. U = 44, mean (4 + 20) / 7 = 3.43, deviation
//   (2 x 1.43 + 5 x 0.57) / 7 = 0.82.
// Reduced names: root 0, shop 1, item 2, id 3, name 4, all one byte:
//   2 + 4 + 2 + 4 = 12; gain (44 - 12) / 98 = 32.65%.
// Attributes: shop 0, item 1 (x2), name 0 (x2): mean 2 / 5 = 0.40,
//   deviation (0.4 + 2 x 0.6 + 2 x 0.4) / 5 = 0.48.
// Pattern: largest count 2, threshold 1: item, @id and name are marked, one
//   top (item). Height 2 + 1; size 8 + 2 + 8 = 18; flattened 4 + 2 + 4 = 10,
//   8 / 18 = 44.44% less; gain 2 x 8 = 16 bytes, 16.33% of 98.
// Indentation: "\n " twice and "\n" before </shop>: 5 bytes, 5.10%.
// Content: values 1, 2 (1 byte) and ab, ab (2 bytes): mean 6 / 4 = 1.50.
// Repeats: name 1 of 2 = 0.5; five nodes, so the mean is 0.5 / 4 = 12.50%
//   and the deviation (4 x 0.125 + 0.375) / 4 = 21.875, printed 21.88.
// Cumulated gain: 32 + 16 + 5 = 53 bytes, 54.08%; new size 45, 98 / 45 = 2.2.
// ---------------------------------------------------------------------------
TEST(GoldenReport, OnePattern) {
  // The fixture is read while the arguments are evaluated, before analyse() moves to its temporary
  // directory. The first argument is the bare file name under which the copy is analysed, and it
  // is the name that the title and the dump heading show.
  const report_golden::Analysis analysis =
      report_golden::analyse("one_pattern.xml", report_golden::fixture("one_pattern.xml"));
  // An assertion rather than an expectation: with a rejected document the figures below would all
  // describe something else, and one failure here is easier to read than a list of wrong tables.
  ASSERT_EQ(analysis.processed, 1);
  // Besides cutting the page up, blocksOf() expects the text before templates 131, 133, 136, 140
  // and 146, and after the last template, to be empty. If a template is missing, the blocks from
  // there on stay empty and the comparisons below fail as well.
  const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);

  // The title block ends with a line feed, which belongs to the generated text and not to the
  // template after it.
  EXPECT_EQ(blocks.title, "<p>Statistical report for <b>one_pattern.xml</b></p>\n");
  // Lines are line feeds plus one, 4 + 1 = 5. The comment's share counts only the text between its
  // delimiters: "hi" is 2 bytes, and 2 / 98 = 2.04%. The elements are shop, two items and two
  // names; the artificial root is left out. Counts of zero keep their row but have no share beside
  // them.
  EXPECT_EQ(blocks.general,
            table({{"m1", "_StreamSize", "Help on Stream Size", "Stream Size", "98 bytes"},
                   {"m2", "_NbTotalLines", "Help on Nb total lines", "Nb total lines", "5"},
                   {"m1", "_NbTotalElements", "Help on Nb total elements", "Nb total elements", "5"},
                   {"m2", "_NbTotalAttributes", "Help on Nb total attributes", "Nb total attributes", "2"},
                   {"m1", "_NbTotalComments", "Help on Nb total comments", "Nb total comments", "1",
                    "(2.04% of overall stream size)"},
                   {"m2", "_NbTotalCDATASections", "Help on Nb total CDATA sections", "Nb total CDATA sections", "0"},
                   {"m1", "_NbTotalPInstructions", "Help on Nb total P. instructions", "Nb total P. Instructions",
                    "0"},
                   {"m2", "_NbTotalNamespaces", "Help on Nb total namespaces", "Nb total namespaces used", "0"}}));
  // The repeated item is shown once, with its attribute inside the tag and one more blank of
  // indent for its child. The shop element is absent because it occurs once and is not marked.
  // Inside the HTML the angle brackets are escaped; the text dump further down has the same two
  // lines with plain ones.
  EXPECT_EQ(blocks.dump, dumpBlock("  &lt;item id(=number)&gt;\n"
                                   "   &lt;name&gt;\n"));
  // The two percentages have different bases. The flattened size is compared with the pattern
  // itself, (18 - 10) / 18 = 44.44%, while the gain is measured against the stream, 16 / 98 =
  // 16.33%. The height is one more than the two lines that the structure dump prints.
  EXPECT_EQ(blocks.pattern,
            table({{"m1", "_DistinctPatterns", "Help on Distinct patterns", "Distinct patterns", "1"},
                   {"m2", "_PatternOccurences", "Help on Pattern occurences", "Pattern occurences", "2"},
                   {"m1", "_PatternHeight", "Help on Pattern height", "Pattern height", "3 lines"},
                   {"m2", "_PatternSize", "Help on Pattern size", "Pattern size", "18 bytes"},
                   {"m1", "_PatternFlattenSize", "Help on Flatten Pattern size", "Flatten Pattern size", "10 bytes",
                    "(44.44% less)"},
                   {"m2", "_PatternGain", "Help on Pattern Gain", "Gain obtained by flattening patterns", "16.33%",
                    "(on overall stream size)"}}));
  // Row colours follow the depth and not the row position: the two rows of depth 1 are both m2,
  // those of depth 2 both m1. The shown mean can be checked directly as (1 + 2 x 2 + 3 x 2) / 5 =
  // 2.20. The deviation is the mean absolute distance; a root of mean squares would give 0.75
  // instead of 0.64. The blank after "&gt;" is part of the expected text.
  EXPECT_EQ(blocks.depth,
            chartTable({{"m1", "_DepthMax", "Help on Depth Max", "Max", "3"},
                        {"m2", "_DepthMean", "Help on Depth Mean", "Mean", "2.20"},
                        {"m1", "_DepthStdDev", "Help on Depth StdDev", "Standard deviation", "0.64"},
                        {"m2", "_DepthElement", "Help on Element depth", "Total elements at depth 1", "1 / 5",
                         "(20.00%)"},
                        {"m2", "_DepthElementListing", "Help on Element listing", "&nbsp;&nbsp;&lt;shop&gt; ", kNbsp},
                        {"m1", "_DepthElement", "Help on Element depth", "Total elements at depth 2", "2 / 5",
                         "(40.00%)"},
                        {"m1", "_DepthElementListing", "Help on Element listing", "&nbsp;&nbsp;&lt;item&gt; ", kNbsp},
                        {"m2", "_DepthElement", "Help on Element depth", "Total elements at depth 3", "2 / 5",
                         "(40.00%)"},
                        {"m2", "_DepthElementListing", "Help on Element listing", "&nbsp;&nbsp;&lt;name&gt; ", kNbsp}},
                       "_DepthChart", "show depth histogram chart"));
  // The pairs are depth and number of elements, starting at depth 1, so they add up to the 5
  // elements. The expected text goes through formatChartCall(), which means this line checks the
  // pairs and the title rather than the markup around them.
  EXPECT_EQ(blocks.depthChart, formatChartCall({{1, 1}, {2, 2}, {3, 2}}, "Depth histogram chart"));

  // Builds the row for one name length. The colour comes from the parity of n, so length 4 gives
  // m1 and length 1 gives m2, whatever row stands before it. The caller passes the whole value
  // text, since "times" stays plural for a count of 1 too.
  auto length = [](int n, const std::string& times, const std::string& comment) {
    return Row{n % 2 == 0 ? "m1" : "m2", "_NamingElement", "Help on Nodename Naming",
               "Occurences of nodenames " + std::to_string(n) + "-byte sized", times, comment};
  };
  // Builds the row that lists the names of length n. It takes the same parity rule as length(),
  // which keeps a count and its names in one colour. The names come in already joined, with a
  // comma and a blank in the HTML.
  auto listing = [](int n, const std::string& names) {
    return Row{n % 2 == 0 ? "m1" : "m2", "_NamingElementListing", "Help on Nodename Naming",
               "&nbsp;&nbsp;(" + names + ")", "&nbsp;"};
  };
  // The shares are parts of the structure size: 4 / 44 = 9.09% and 40 / 44 = 90.91%. The gain is a
  // part of the stream, so the two kinds of percentage cannot be compared. A listing row follows
  // only the lengths that occur, and it gives a name once: three names stand for the 5 occurrences
  // of length 4. Lengths run without gaps up to the maximum of 8, which the root's name sets
  // although its own count stays 0.
  EXPECT_EQ(blocks.naming,
            chartTable({{"m1", "_NamingMin", "Help on Nodename minimum", "Nodename Minimum size", "2 bytes"},
                        {"m2", "_NamingMax", "Help on Nodename maximum", "Nodename Maximum size", "8 bytes"},
                        {"m1", "_NamingMean", "Help on Nodename mean", "Nodename Mean size", "3.43 bytes"},
                        {"m2", "_NamingStdDev", "Help on Nodename StdDev", "Nodename Standard deviation", "0.82"},
                        length(1, "0 times", kNbsp),
                        length(2, "2 times", "(4 bytes, 9.09%)"),
                        listing(2, "id"),
                        length(3, "0 times", kNbsp),
                        length(4, "5 times", "(40 bytes, 90.91%)"),
                        listing(4, "shop, item, name"),
                        length(5, "0 times", kNbsp),
                        length(6, "0 times", kNbsp),
                        length(7, "0 times", kNbsp),
                        length(8, "0 times", kNbsp),
                        {"m1", "_NamingTotalSize", "Help on Structure size", "Total size of structure", "44 bytes"},
                        {"m2", "_NamingGain", "Help on Naming gain", "Gain obtained by reducing nodename sizes",
                         "32.65%", "(new structure size is 12 bytes)"}},
                       "_NamingChart", "show naming histogram chart"));
  // The chart carries occurrences and not bytes, 2 + 5 = 7 in total. Lengths that never occur are
  // kept as pairs with 0, so the pairs match the length rows of the table one for one.
  EXPECT_EQ(blocks.namingChart,
            formatChartCall({{1, 0}, {2, 2}, {3, 0}, {4, 5}, {5, 0}, {6, 0}, {7, 0}, {8, 0}},
                            "Nodename sizes histogram chart"));
  // The minimum of 0 comes from shop and the two names, the maximum of 1 from the items. No
  // element has two attributes, so there is no order that could differ between elements, and the
  // disorder is 0.00%.
  EXPECT_EQ(blocks.attribute,
            table({{"m1", "_AttributesMin", "Help on Attribute minimum", "Min Attributes per element", "0"},
                   {"m2", "_AttributesMax", "Help on Attribute maximum", "Max Attributes per element", "1"},
                   {"m1", "_AttributesMean", "Help on Attribute mean", "Mean Attributes per element", "0.40"},
                   {"m2", "_AttributesStdDev", "Help on Attribute StdDev", "Standard Deviation Attributes per element",
                    "0.48"},
                   {"m1", "_AttributesDisorder", "Help on Attribute Disorder", "Attributes disorder ratio", "0.00%"}}));
  // With no prefixed name in the document both cells read N/A. The text dump says "none" for the
  // same case and prints no list line.
  EXPECT_EQ(blocks.nameSpaces,
            table({{"m1", "_NamespacesRatio", "Help on Namespace use", "Use of namespaces", "N/A"},
                   {"m2", "_NamespacesList", "Help on Namespace list", "List of namespaces", "N/A"}}));
  // Four values are measured, two attribute values and two texts; the white space between tags is
  // not among them. The elements shop and item have no text of their own but do have children, and
  // they are not counted as empty: the ratio stays 0 / 5. The unit is "bytes" even for 1.
  EXPECT_EQ(blocks.content,
            table({{"m1", "_ContentMin", "Help on Minimum Content size", "Minimum Content size", "1 bytes"},
                   {"m2", "_ContentMax", "Help on Maximum Content size", "Maximum Content size", "2 bytes"},
                   {"m1", "_ContentMean", "Help on Mean Content size", "Mean Content size", "1.50 bytes"},
                   {"m2", "_ContentEmptyElement", "Help on empty element Content", "Ratio of empty element tags",
                    "0 / 5", "(0.00%)"},
                   {"m1", "_ContentEmptyAttribute", "Help on empty attribute Content", "Ratio of empty attribute tags",
                    "0 / 2", "(0.00%)"},
                   {"m2", "_ContentMultipleParts", "Help on multiple part Content", "Ratio of multiple part values",
                    "0.00%"}}));
  // Two equal texts make one repeat out of two values, which is the 50.00%. The fourth row depends
  // on there being a repeat: the documents below without one have three rows. Its value includes
  // the quotation marks around the text.
  EXPECT_EQ(blocks.correlation,
            table({{"m1", "_ContentDuplicationMax", "Help on Max Content Duplication", "Max content duplication ratio",
                    "50.00%"},
                   {"m2", "_ContentDuplicationMean", "Help on Mean Content Duplication", "Mean content duplication",
                    "12.50%", "(content is somewhat uncorrelated)"},
                   {"m1", "_ContentDuplicationStdDev", "Help on Stddev Content Duplication",
                    "Standard Deviation content duplication", "21.88"},
                   {"m2", "_ContentDuplication", "Help on Topmost Duplicated Content", "Topmost duplicated content",
                    "\"ab\""}}));
  // Three of the four line feeds count as indentation, the first two with the blank after them: 2
  // + 2 + 1 = 5 bytes. The fourth follows the end tag of shop and is left out. The middle row, the
  // gain, appears only when there is indentation to remove.
  EXPECT_EQ(blocks.spacing,
            table({{"m1", "_ContentSpacingIndentation", "Help on Content Indentation", "Indentation", "5 bytes",
                    "(5.10% of overall stream size)"},
                   {"m2", "_ContentSpacingIndentationGain", "Help on Content Indentation Gain",
                    "Gain obtained by removing indentation", "5.10%"},
                   {"m1", "_ContentSpacingWhites", "Help on white spaces in Content", "White spaces between attributes",
                    "&nbsp;not significant"}}));

  // logged() turns the tabs of the literal into blanks, since the captured log has none; the tabs
  // mark where the dump writes them. The dump differs from the HTML in places: zero counts carry a
  // share of 0.00%, names are joined with a bare comma, and the structure size has its own share,
  // 44 / 98 = 44.90%. At the end, 98 - 53 = 45 bytes remain, and 53 / 98 = 54.08%. The whole text
  // is one comparison, so blank lines matter as well.
  EXPECT_EQ(analysis.dump,
            logged("\n\n\n"
                   "-------- Statistical dump for (one_pattern.xml)--------\n\n"
                   "Stream size : 98 bytes (full)\n"
                   "Nb total lines : 5\n"
                   "Nb total elements : 5\n"
                   "Nb total attributes : 2\n"
                   "Nb total comments : 1 (2.04% of overall stream size)\n"
                   "Nb total CDATA sections : 0 (0.00% of overall stream size)\n"
                   "Nb total P. instructions : 0\n"
                   "Nb total namespaces used : 0\n"
                   "\n"
                   "-- Depth dump --\n\n"
                   "Max : 3\n"
                   "Mean : 2.20 \n"
                   "StdDev : 0.64\n"
                   "Ratio of elements of depth 1 : 1 / 5 (20.00%)\n"
                   "  <shop>\n"
                   "Ratio of elements of depth 2 : 2 / 5 (40.00%)\n"
                   "  <item>\n"
                   "Ratio of elements of depth 3 : 2 / 5 (40.00%)\n"
                   "  <name>\n"
                   "\n"
                   "-- Struct-only dump --\n\n"
                   "Min nodename size \t: 2 bytes\n"
                   "Max nodename size \t: 8 bytes\n"
                   "Mean nodename size \t: 3.43 bytes\n"
                   "StdDev nodename size \t: 0.82\n"
                   "Occurences of nodenames 1-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "Occurences of nodenames 2-byte sized :\t 2 times \t(4 bytes, 9.09%)\n"
                   "   (id)\n"
                   "Occurences of nodenames 3-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "Occurences of nodenames 4-byte sized :\t 5 times \t(40 bytes, 90.91%)\n"
                   "   (shop,item,name)\n"
                   "Occurences of nodenames 5-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "Occurences of nodenames 6-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "Occurences of nodenames 7-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "Occurences of nodenames 8-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "\nTotal size of structure : 44 bytes (44.90% of stream size)\n"
                   "\n--> Potential gain on overall stream size : 32.65%\n"
                   "     obtained with struct size made of reduced nodename sizes : 12 bytes\n"
                   "\n\n"
                   "Min Nb Attributes per element : 0\n"
                   "Max Nb Attributes per element : 1\n"
                   "Mean Nb Attributes per element : 0.40\n"
                   "StdDev Nb Attributes per element : 0.48\n"
                   "\n\n"
                   "Attributes disorder ratio : 0.00%\n"
                   "\n\n"
                   "-- Pattern dump --\n\n"
                   "Nb patterns : 1\n"
                   "Pattern : (2 occurences)\n"
                   "  <item id(=number)>\n"
                   "   <name>\n"
                   "\nPattern height : 3 lines\n"
                   "Pattern size : 18 bytes\n"
                   "Flatten Pattern size : 10 bytes (44.44%)\n"
                   "\n--> Potential gain on overall stream size : 16.33% obtained with flatten patterns\n"
                   "\n\n"
                   "-- Indentation dump --\n\n"
                   "Indentation size : 5 bytes (5.10% of stream size)\n"
                   "\n--> Potential gain on overall stream size : 5.10% obtained without indentation\n"
                   "\n\n"
                   "-- White spaces dump --\n\n"
                   "Nb multiples spaces between attributes : not significant\n"
                   "\n\n"
                   "-- Content dump --\n\n"
                   "Nb empty element tags in struct : 0\n"
                   "Ratio of empty element tags in whole stream : 0 / 5 (0.00%)\n"
                   "\n"
                   "Nb empty attribute tags in struct : 0\n"
                   "Ratio of empty attribute tags in whole stream : 0 / 2 (0.00%)\n"
                   "\n\n"
                   "Min content size : 1 bytes\n"
                   "Max content size : 2 bytes\n"
                   "Mean content size : 1.50 bytes\n"
                   "\n\n"
                   "Max content duplication ratio : 50.00%\n"
                   "Mean content duplication ratio : 12.50% (content is somewhat uncorrelated)\n"
                   "StdDev content duplication : 21.88\n"
                   "Topmost duplicated content : \"ab\"\n"
                   "\n\n"
                   "Multiple part values ratio : 0.00% (not significant)\n"
                   "\n\n"
                   "Use of namespaces : none\n"
                   "\n\n"
                   "\n--> CUMULATED GAIN ON OVERALL STREAM SIZE : 54.08% (a factor of x 2.2, which is 45 bytes "
                   "instead of 98 bytes)\n"
                   "      obtained with reduced node sizes\n"
                   "      and flatten patterns\n"
                   "      and no indentation\n"
                   "\n\n"));
}

// ---------------------------------------------------------------------------
// two_patterns.xml (80 bytes, 1 line feed, no indentation):
//   <p:doc xmlns:p="urn:p"><p:a q:k="1"/><p:a q:k="2"><b><c/><c/></b></p:a></p:doc>
// Tree, one child per element: p:doc(1, @xmlns:p) > p:a(2, @q:k 2) > b(1) >
//   c(2, never any text: the one empty element, 2 of 6 start tags).
// Patterns: largest count 2, threshold 1: p:a, @q:k and c are marked; p:a
//   is the first top, c (under the unmarked b) a second one, so c is
//   unmarked and there are 2 patterns: the dump is empty, while the pattern
//   table still measures what stays marked (p:a: 3 x 2 + 3 = 9, flattened
//   3 + 3 = 6, gain 2 x 3 = 6 bytes, 7.50% of 80).
// Depth slots 1, 2, 1, 2: mean 10 / 6 = 1.67 (2.67 shown); deviation
//   (1.67 + 2 x 0.67 + 0.33 + 2 x 1.33) / 6 = 1.00.
// Names: length 1 -> b 1 (end tag, 2 bytes) + c 2 (empty tags, 2 bytes);
//   3 -> p:a 2 (12 bytes) + q:k 2 (6); 5 -> p:doc (10); 7 -> xmlns:p (7).
//   U = 39; mean (3 + 12 + 5 + 7) / 9 = 3.00; deviation (6 + 0 + 2 + 4) / 9.
// Reduced names: 2 + 1 + 4 + 2 + 2 + 2 = 13 (c has no end tag); gain
//   (39 - 13) / 80 = 32.50%.
// Attributes: counts 1 (p:doc), 1 (p:a x2), 0 (b), 0 (c x2): mean 3 / 6,
//   deviation (0.5 + 1 + 0.5 + 1) / 6 = 0.50.
// Namespaces: p:doc, p:a x2 and q:k x2 are prefixed, xmlns:p declares:
//   5 of 9 names = 55.56%; prefixes p then q.
// Cumulated gain: the pattern gain counts 0 with 2 patterns: 26 + 0 + 0 =
//   26 bytes, 32.50%; new size 54, 80 / 54 = 1.5.
// ---------------------------------------------------------------------------
TEST(GoldenReport, TwoPatternsWithNamespaces) {
  // This document has two repeated structures, which empties the pattern dump, and prefixed names,
  // which fill the namespace table. It has no indentation and no repeated value, so it also covers
  // the shorter forms of the spacing and correlation tables.
  const report_golden::Analysis analysis =
      report_golden::analyse("two_patterns.xml", report_golden::fixture("two_patterns.xml"));
  // The prefix q is used without a declaration in the document, and the analysis must still
  // succeed. Prefixes are treated as parts of names here, not resolved.
  ASSERT_EQ(analysis.processed, 1);
  // The same split as above. Template 136 comes right before the dump block, so its check for
  // emptiness would also catch dump text written too early.
  const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);

  // The declaration xmlns:p counts as an attribute, which makes 1 + 2 = 3. The namespace count
  // goes by the prefixes in use, p and q, and not by declarations, of which there is one. The 6
  // elements are p:doc, two p:a, b and two c.
  EXPECT_EQ(blocks.general,
            table({{"m1", "_StreamSize", "Help on Stream Size", "Stream Size", "80 bytes"},
                   {"m2", "_NbTotalLines", "Help on Nb total lines", "Nb total lines", "2"},
                   {"m1", "_NbTotalElements", "Help on Nb total elements", "Nb total elements", "6"},
                   {"m2", "_NbTotalAttributes", "Help on Nb total attributes", "Nb total attributes", "3"},
                   {"m1", "_NbTotalComments", "Help on Nb total comments", "Nb total comments", "0"},
                   {"m2", "_NbTotalCDATASections", "Help on Nb total CDATA sections", "Nb total CDATA sections", "0"},
                   {"m1", "_NbTotalPInstructions", "Help on Nb total P. instructions", "Nb total P. Instructions",
                    "0"},
                   {"m2", "_NbTotalNamespaces", "Help on Nb total namespaces", "Nb total namespaces used", "2"}}));
  // An empty dump still has its table and pre element around it, so the expected block is the bare
  // frame and not an empty string.
  EXPECT_EQ(blocks.dump, dumpBlock(""));
  // The first row says 2, but the rows after it describe p:a alone. Its height is one line for the
  // tag plus one, as b and c below it are not marked. The flattened size saves 3 of 9 bytes,
  // 33.33%. This table keeps its figures where the text dump stops after the number of patterns.
  EXPECT_EQ(blocks.pattern,
            table({{"m1", "_DistinctPatterns", "Help on Distinct patterns", "Distinct patterns", "2"},
                   {"m2", "_PatternOccurences", "Help on Pattern occurences", "Pattern occurences", "2"},
                   {"m1", "_PatternHeight", "Help on Pattern height", "Pattern height", "2 lines"},
                   {"m2", "_PatternSize", "Help on Pattern size", "Pattern size", "9 bytes"},
                   {"m1", "_PatternFlattenSize", "Help on Flatten Pattern size", "Flatten Pattern size", "6 bytes",
                    "(33.33% less)"},
                   {"m2", "_PatternGain", "Help on Pattern Gain", "Gain obtained by flattening patterns", "7.50%",
                    "(on overall stream size)"}}));
  // Builds the count row for depth d. Even depths are m1 and odd ones m2, so level(2, ...) is m1.
  // The value and its share are passed as finished text, which keeps the expected rounding visible
  // in the table below.
  auto level = [](int d, const std::string& value, const std::string& share) {
    return Row{d % 2 == 0 ? "m1" : "m2", "_DepthElement", "Help on Element depth",
               "Total elements at depth " + std::to_string(d), value, share};
  };
  // Builds the row naming the elements at depth d, in the colour of its level() row. The name is
  // given bare, as in "p:a"; the escaped brackets, the two leading blanks and the trailing blank
  // are added here.
  auto atLevel = [](int d, const std::string& name) {
    return Row{d % 2 == 0 ? "m1" : "m2", "_DepthElementListing", "Help on Element listing",
               "&nbsp;&nbsp;&lt;" + name + "&gt; ", "&nbsp;"};
  };
  // Directly from the depths, the mean is (1 + 2 x 2 + 3 + 4 x 2) / 6 = 16 / 6 = 2.67. Counts are
  // of occurrences, while a name is listed once: depth 2 shows 2 / 6 and a single p:a. Only the
  // second p:a has children, and depths 3 and 4 come from it alone.
  EXPECT_EQ(blocks.depth,
            chartTable({{"m1", "_DepthMax", "Help on Depth Max", "Max", "4"},
                        {"m2", "_DepthMean", "Help on Depth Mean", "Mean", "2.67"},
                        {"m1", "_DepthStdDev", "Help on Depth StdDev", "Standard deviation", "1.00"},
                        level(1, "1 / 6", "(16.67%)"), atLevel(1, "p:doc"),
                        level(2, "2 / 6", "(33.33%)"), atLevel(2, "p:a"),
                        level(3, "1 / 6", "(16.67%)"), atLevel(3, "b"),
                        level(4, "2 / 6", "(33.33%)"), atLevel(4, "c")},
                       "_DepthChart", "show depth histogram chart"));
  // The four counts add up to the 6 elements. The title is the same for any document, so only the
  // pairs can differ between the tests.
  EXPECT_EQ(blocks.depthChart, formatChartCall({{1, 1}, {2, 2}, {3, 1}, {4, 2}}, "Depth histogram chart"));

  // The same row builder as in the first test, needed again because a lambda is local to its test.
  // For n = 1 it gives an m2 row labelled "1-byte sized", directly after the deviation row, which
  // is m2 too.
  auto length = [](int n, const std::string& times, const std::string& comment) {
    return Row{n % 2 == 0 ? "m1" : "m2", "_NamingElement", "Help on Nodename Naming",
               "Occurences of nodenames " + std::to_string(n) + "-byte sized", times, comment};
  };
  // Again the names are joined by the caller, as in "b, c", in the order in which the tree reaches
  // them, and b comes before c as its parent.
  auto listing = [](int n, const std::string& names) {
    return Row{n % 2 == 0 ? "m1" : "m2", "_NamingElementListing", "Help on Nodename Naming",
               "&nbsp;&nbsp;(" + names + ")", "&nbsp;"};
  };
  // The four shares of the 39 bytes are 4, 18, 10 and 7 bytes, and they add up to 100%. Both p:a
  // are charged for an end tag, 2 x 3 x 2 = 12 bytes, although the first one is written as an
  // empty tag; only c, which is empty at each occurrence, is charged once. The longest name in the
  // text is xmlns:p with 7 bytes, and the maximum is still 8 because of the root.
  EXPECT_EQ(blocks.naming,
            chartTable({{"m1", "_NamingMin", "Help on Nodename minimum", "Nodename Minimum size", "1 bytes"},
                        {"m2", "_NamingMax", "Help on Nodename maximum", "Nodename Maximum size", "8 bytes"},
                        {"m1", "_NamingMean", "Help on Nodename mean", "Nodename Mean size", "3.00 bytes"},
                        {"m2", "_NamingStdDev", "Help on Nodename StdDev", "Nodename Standard deviation", "1.33"},
                        length(1, "3 times", "(4 bytes, 10.26%)"), listing(1, "b, c"),
                        length(2, "0 times", kNbsp),
                        length(3, "4 times", "(18 bytes, 46.15%)"), listing(3, "p:a, q:k"),
                        length(4, "0 times", kNbsp),
                        length(5, "1 times", "(10 bytes, 25.64%)"), listing(5, "p:doc"),
                        length(6, "0 times", kNbsp),
                        length(7, "1 times", "(7 bytes, 17.95%)"), listing(7, "xmlns:p"),
                        length(8, "0 times", kNbsp),
                        {"m1", "_NamingTotalSize", "Help on Structure size", "Total size of structure", "39 bytes"},
                        {"m2", "_NamingGain", "Help on Naming gain", "Gain obtained by reducing nodename sizes",
                         "32.50%", "(new structure size is 13 bytes)"}},
                       "_NamingChart", "show naming histogram chart"));
  // Attribute names are counted together with element names: length 3 has two p:a and two q:k,
  // which makes 4. Over all lengths the counts give the 9 names by which the mean is divided.
  EXPECT_EQ(blocks.namingChart,
            formatChartCall({{1, 3}, {2, 0}, {3, 4}, {4, 0}, {5, 1}, {6, 0}, {7, 1}, {8, 0}},
                            "Nodename sizes histogram chart"));
  // The declaration on p:doc counts like any other attribute, which is why the mean is 3 / 6 and
  // not 2 / 6. With at most one attribute on an element there is again nothing to be out of order.
  EXPECT_EQ(blocks.attribute,
            table({{"m1", "_AttributesMin", "Help on Attribute minimum", "Min Attributes per element", "0"},
                   {"m2", "_AttributesMax", "Help on Attribute maximum", "Max Attributes per element", "1"},
                   {"m1", "_AttributesMean", "Help on Attribute mean", "Mean Attributes per element", "0.50"},
                   {"m2", "_AttributesStdDev", "Help on Attribute StdDev", "Standard Deviation Attributes per element",
                    "0.50"},
                   {"m1", "_AttributesDisorder", "Help on Attribute Disorder", "Attributes disorder ratio", "0.00%"}}));
  // The declaring name xmlns:p is one of the 9 names but not one of the 5 prefixed ones, and xmlns
  // does not show up in the list. Prefixes are listed with their colon, after two fixed blanks,
  // joined by a comma and a blank.
  EXPECT_EQ(blocks.nameSpaces,
            table({{"m1", "_NamespacesRatio", "Help on Namespace use", "Use of namespaces", "55.56%"},
                   {"m2", "_NamespacesList", "Help on Namespace list", "List of namespaces", "&nbsp;&nbsp;p:, q:"}}));
  // There is no text in this document, so the values are those of the attributes: "urn:p" with 5
  // bytes and "1" and "2" with 1 each. The mean is 7 / 3 = 2.33. Both c elements are empty, 2 / 6
  // = 33.33%; b and the first p:a are not counted, the latter because p:a has a child elsewhere.
  EXPECT_EQ(blocks.content,
            table({{"m1", "_ContentMin", "Help on Minimum Content size", "Minimum Content size", "1 bytes"},
                   {"m2", "_ContentMax", "Help on Maximum Content size", "Maximum Content size", "5 bytes"},
                   {"m1", "_ContentMean", "Help on Mean Content size", "Mean Content size", "2.33 bytes"},
                   {"m2", "_ContentEmptyElement", "Help on empty element Content", "Ratio of empty element tags",
                    "2 / 6", "(33.33%)"},
                   {"m1", "_ContentEmptyAttribute", "Help on empty attribute Content", "Ratio of empty attribute tags",
                    "0 / 3", "(0.00%)"},
                   {"m2", "_ContentMultipleParts", "Help on multiple part Content", "Ratio of multiple part values",
                    "0.00%"}}));
  // The values 1 and 2 of q:k differ, so no node repeats a value and all the figures are 0. The
  // row for the topmost duplicate is then left out altogether instead of being shown empty. The
  // remark beside the mean changes with it, from "somewhat" to "highly" uncorrelated.
  EXPECT_EQ(blocks.correlation,
            table({{"m1", "_ContentDuplicationMax", "Help on Max Content Duplication", "Max content duplication ratio",
                    "0.00%"},
                   {"m2", "_ContentDuplicationMean", "Help on Mean Content Duplication", "Mean content duplication",
                    "0.00%", "(content is highly uncorrelated)"},
                   {"m1", "_ContentDuplicationStdDev", "Help on Stddev Content Duplication",
                    "Standard Deviation content duplication", "0.00"}}));
  // The only line feed follows the end tag of p:doc, outside the root element, and is not
  // indentation. With 0 bytes the share is missing and the gain row is dropped, while the last row
  // keeps its m1 colour, so two m1 rows meet.
  EXPECT_EQ(blocks.spacing,
            table({{"m1", "_ContentSpacingIndentation", "Help on Content Indentation", "Indentation", "0 bytes"},
                   {"m1", "_ContentSpacingWhites", "Help on white spaces in Content", "White spaces between attributes",
                    "&nbsp;not significant"}}));

  // After "Nb patterns : 2" the dump goes straight on to the indentation, with no pattern, size or
  // gain lines. The indentation gain, which the HTML drops, is printed here as 0.00%. The empty
  // tags are counted in two ways: 1 node in the structure and 2 of 6 elements in the stream. The
  // final factor comes from 80 - 26 = 54 bytes and 80 / 54 = 1.48, shown as 1.5. The three closing
  // lines stay the same even though two of the gains are 0.
  EXPECT_EQ(analysis.dump,
            logged("\n\n\n"
                   "-------- Statistical dump for (two_patterns.xml)--------\n\n"
                   "Stream size : 80 bytes (full)\n"
                   "Nb total lines : 2\n"
                   "Nb total elements : 6\n"
                   "Nb total attributes : 3\n"
                   "Nb total comments : 0 (0.00% of overall stream size)\n"
                   "Nb total CDATA sections : 0 (0.00% of overall stream size)\n"
                   "Nb total P. instructions : 0\n"
                   "Nb total namespaces used : 2\n"
                   "\n"
                   "-- Depth dump --\n\n"
                   "Max : 4\n"
                   "Mean : 2.67 \n"
                   "StdDev : 1.00\n"
                   "Ratio of elements of depth 1 : 1 / 6 (16.67%)\n"
                   "  <p:doc>\n"
                   "Ratio of elements of depth 2 : 2 / 6 (33.33%)\n"
                   "  <p:a>\n"
                   "Ratio of elements of depth 3 : 1 / 6 (16.67%)\n"
                   "  <b>\n"
                   "Ratio of elements of depth 4 : 2 / 6 (33.33%)\n"
                   "  <c>\n"
                   "\n"
                   "-- Struct-only dump --\n\n"
                   "Min nodename size \t: 1 bytes\n"
                   "Max nodename size \t: 8 bytes\n"
                   "Mean nodename size \t: 3.00 bytes\n"
                   "StdDev nodename size \t: 1.33\n"
                   "Occurences of nodenames 1-byte sized :\t 3 times \t(4 bytes, 10.26%)\n"
                   "   (b,c)\n"
                   "Occurences of nodenames 2-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "Occurences of nodenames 3-byte sized :\t 4 times \t(18 bytes, 46.15%)\n"
                   "   (p:a,q:k)\n"
                   "Occurences of nodenames 4-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "Occurences of nodenames 5-byte sized :\t 1 times \t(10 bytes, 25.64%)\n"
                   "   (p:doc)\n"
                   "Occurences of nodenames 6-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "Occurences of nodenames 7-byte sized :\t 1 times \t(7 bytes, 17.95%)\n"
                   "   (xmlns:p)\n"
                   "Occurences of nodenames 8-byte sized :\t 0 times \t(0 bytes, 0.00%)\n"
                   "\nTotal size of structure : 39 bytes (48.75% of stream size)\n"
                   "\n--> Potential gain on overall stream size : 32.50%\n"
                   "     obtained with struct size made of reduced nodename sizes : 13 bytes\n"
                   "\n\n"
                   "Min Nb Attributes per element : 0\n"
                   "Max Nb Attributes per element : 1\n"
                   "Mean Nb Attributes per element : 0.50\n"
                   "StdDev Nb Attributes per element : 0.50\n"
                   "\n\n"
                   "Attributes disorder ratio : 0.00%\n"
                   "\n\n"
                   "-- Pattern dump --\n\n"
                   "Nb patterns : 2\n"
                   "\n\n"
                   "-- Indentation dump --\n\n"
                   "Indentation size : 0 bytes (0.00% of stream size)\n"
                   "\n--> Potential gain on overall stream size : 0.00% obtained without indentation\n"
                   "\n\n"
                   "-- White spaces dump --\n\n"
                   "Nb multiples spaces between attributes : not significant\n"
                   "\n\n"
                   "-- Content dump --\n\n"
                   "Nb empty element tags in struct : 1\n"
                   "  <c>\n"
                   "Ratio of empty element tags in whole stream : 2 / 6 (33.33%)\n"
                   "\n"
                   "Nb empty attribute tags in struct : 0\n"
                   "Ratio of empty attribute tags in whole stream : 0 / 3 (0.00%)\n"
                   "\n\n"
                   "Min content size : 1 bytes\n"
                   "Max content size : 5 bytes\n"
                   "Mean content size : 2.33 bytes\n"
                   "\n\n"
                   "Max content duplication ratio : 0.00%\n"
                   "Mean content duplication ratio : 0.00% (content is highly uncorrelated)\n"
                   "StdDev content duplication : 0.00\n"
                   "\n\n"
                   "Multiple part values ratio : 0.00% (not significant)\n"
                   "\n\n"
                   "Use of namespaces ratio : 55.56% (fraction of elements and attributes that use namespaces)\n"
                   "List of namespaces :\n"
                   "  p:,q:"
                   "\n\n"
                   "\n--> CUMULATED GAIN ON OVERALL STREAM SIZE : 32.50% (a factor of x 1.5, which is 54 bytes "
                   "instead of 80 bytes)\n"
                   "      obtained with reduced node sizes\n"
                   "      and flatten patterns\n"
                   "      and no indentation\n"
                   "\n\n"));
}

// ---------------------------------------------------------------------------
// parse_error.xml (33 bytes, 4 line feeds): </y> closes <x> on line 3.
//   <r a="1">
//   <x>t</x>
//   <x>u</y>
//   </r>
// The only chunk is rejected: the stream's figures cover the 25 bytes before
// the error (the name of the end tag </y>), 2 line feeds (3 lines), and the
// stream is a portion. The counters keep what the parser
// reported before the error: r and two x (one attribute), levels 1 and 2
// (mean 2 / 3 + 1 = 1.67, deviation (0.67 + 2 x 0.33) / 3 = 0.44), the two
// line feeds before the second <x> as indentation. The post-passes did not
// run: the name histograms are empty (no length rows, an empty chart), no
// node is marked, the attribute minimum was never set (N/A), and the attribute
// deviation is taken around a mean of 0 (r's one attribute: 1 / 3 = 0.33).
// The reduced size (r 2 + a 1 + x 4 = 7) against a structure size taken as 1
// gives a negative naming gain, as for any failed parse.
// ---------------------------------------------------------------------------
TEST(GoldenReport, ParseError) {
  // analyse() writes both reports whatever the analysis returned, and it expects the HTML report
  // to be written successfully here too. A failed parse must therefore still give a complete page
  // with all templates in place.
  const report_golden::Analysis analysis =
      report_golden::analyse("parse_error.xml", report_golden::fixture("parse_error.xml"));
  // The return value is 0 for a rejected document, against 1 in the two tests above. If the
  // document were accepted, the partial figures below would have no meaning, so the test stops
  // here.
  ASSERT_EQ(analysis.processed, 0);
  // The page is cut up as for a complete document: a failed parse changes the contents of the
  // blocks, not their number or order.
  const report_golden::Blocks blocks = report_golden::blocksOf(analysis.html);

  // The 25 bytes are 10 for the first line, 9 for the second and 6 for "<x>u</", each full line
  // with its line feed. The remark "(portion only)" fills a cell that stays blank for a complete
  // document. The line count is also that of the portion, 2 + 1 = 3, where the whole file would
  // give 5.
  EXPECT_EQ(blocks.general,
            table({{"m1", "_StreamSize", "Help on Stream Size", "Stream Size", "25 bytes", "(portion only)"},
                   {"m2", "_NbTotalLines", "Help on Nb total lines", "Nb total lines", "3"},
                   {"m1", "_NbTotalElements", "Help on Nb total elements", "Nb total elements", "3"},
                   {"m2", "_NbTotalAttributes", "Help on Nb total attributes", "Nb total attributes", "1"},
                   {"m1", "_NbTotalComments", "Help on Nb total comments", "Nb total comments", "0"},
                   {"m2", "_NbTotalCDATASections", "Help on Nb total CDATA sections", "Nb total CDATA sections", "0"},
                   {"m1", "_NbTotalPInstructions", "Help on Nb total P. instructions", "Nb total P. Instructions",
                    "0"},
                   {"m2", "_NbTotalNamespaces", "Help on Nb total namespaces", "Nb total namespaces used", "0"}}));
  // No node is marked, so nothing is listed, and the frame is the same as for the document with
  // two patterns.
  EXPECT_EQ(blocks.dump, dumpBlock(""));
  // With no pattern the table keeps its six rows. The flattened size has no "less" remark, as
  // there is no pattern size to compare it with, and the gain reads N/A without its remark about
  // the stream.
  EXPECT_EQ(blocks.pattern,
            table({{"m1", "_DistinctPatterns", "Help on Distinct patterns", "Distinct patterns", "0"},
                   {"m2", "_PatternOccurences", "Help on Pattern occurences", "Pattern occurences", "0"},
                   {"m1", "_PatternHeight", "Help on Pattern height", "Pattern height", "0 lines"},
                   {"m2", "_PatternSize", "Help on Pattern size", "Pattern size", "0 bytes"},
                   {"m1", "_PatternFlattenSize", "Help on Flatten Pattern size", "Flatten Pattern size", "0 bytes"},
                   {"m2", "_PatternGain", "Help on Pattern Gain", "Gain obtained by flattening patterns", "N/A"}}));
  // An element counts from its start tag on: r is included although its end tag lies behind the
  // error, and so is the second x, whose end tag is the wrong one. The mean is (1 + 2 + 2) / 3 =
  // 1.67, and the shares are 1 / 3 and 2 / 3.
  EXPECT_EQ(blocks.depth,
            chartTable({{"m1", "_DepthMax", "Help on Depth Max", "Max", "2"},
                        {"m2", "_DepthMean", "Help on Depth Mean", "Mean", "1.67"},
                        {"m1", "_DepthStdDev", "Help on Depth StdDev", "Standard deviation", "0.44"},
                        {"m2", "_DepthElement", "Help on Element depth", "Total elements at depth 1", "1 / 3",
                         "(33.33%)"},
                        {"m2", "_DepthElementListing", "Help on Element listing", "&nbsp;&nbsp;&lt;r&gt; ", kNbsp},
                        {"m1", "_DepthElement", "Help on Element depth", "Total elements at depth 2", "2 / 3",
                         "(66.67%)"},
                        {"m1", "_DepthElementListing", "Help on Element listing", "&nbsp;&nbsp;&lt;x&gt; ", kNbsp}},
                       "_DepthChart", "show depth histogram chart"));
  // This chart is filled, unlike the one for the names below, because the depth counts are
  // gathered during the parse and do not wait for a later pass.
  EXPECT_EQ(blocks.depthChart, formatChartCall({{1, 1}, {2, 2}}, "Depth histogram chart"));
  // The maximum is 0, so no length rows come between the deviation and the total size. The gain is
  // (1 - 7) / 25 = -24.00%: the calculation uses 1 as the structure size, while the row above it
  // shows 0 bytes. The new size of 7 bytes is real, since it comes from the counts of the parse: 1
  // x 2 for r, 1 for a and 2 x 2 for x.
  EXPECT_EQ(blocks.naming,
            chartTable({{"m1", "_NamingMin", "Help on Nodename minimum", "Nodename Minimum size", "0 bytes"},
                        {"m2", "_NamingMax", "Help on Nodename maximum", "Nodename Maximum size", "0 bytes"},
                        {"m1", "_NamingMean", "Help on Nodename mean", "Nodename Mean size", "0.00 bytes"},
                        {"m2", "_NamingStdDev", "Help on Nodename StdDev", "Nodename Standard deviation", "0.00"},
                        {"m1", "_NamingTotalSize", "Help on Structure size", "Total size of structure", "0 bytes"},
                        {"m2", "_NamingGain", "Help on Naming gain", "Gain obtained by reducing nodename sizes",
                         "-24.00%", "(new structure size is 7 bytes)"}},
                       "_NamingChart", "show naming histogram chart"));
  // An empty list of pairs still gives a chart call with its title, so the block is not empty.
  EXPECT_EQ(blocks.namingChart, formatChartCall({}, "Nodename sizes histogram chart"));
  // The maximum and the mean stay at 0 even though the general table counts one attribute. The
  // deviation is not 0, because it measures the distance of the real counts from that mean: 1 for
  // r and 0 for each x. N/A marks a minimum without a value, which is different from the minimum
  // of 0 found in the two tests above.
  EXPECT_EQ(blocks.attribute,
            table({{"m1", "_AttributesMin", "Help on Attribute minimum", "Min Attributes per element", "N/A"},
                   {"m2", "_AttributesMax", "Help on Attribute maximum", "Max Attributes per element", "0"},
                   {"m1", "_AttributesMean", "Help on Attribute mean", "Mean Attributes per element", "0.00"},
                   {"m2", "_AttributesStdDev", "Help on Attribute StdDev", "Standard Deviation Attributes per element",
                    "0.33"},
                   {"m1", "_AttributesDisorder", "Help on Attribute Disorder", "Attributes disorder ratio", "0.00%"}}));
  // The values before the error, "1", "t" and "u", are one byte each, so minimum, maximum and mean
  // agree. The ratios use the counts up to the error, 3 elements and 1 attribute, and not those of
  // a finished document.
  EXPECT_EQ(blocks.content,
            table({{"m1", "_ContentMin", "Help on Minimum Content size", "Minimum Content size", "1 bytes"},
                   {"m2", "_ContentMax", "Help on Maximum Content size", "Maximum Content size", "1 bytes"},
                   {"m1", "_ContentMean", "Help on Mean Content size", "Mean Content size", "1.00 bytes"},
                   {"m2", "_ContentEmptyElement", "Help on empty element Content", "Ratio of empty element tags",
                    "0 / 3", "(0.00%)"},
                   {"m1", "_ContentEmptyAttribute", "Help on empty attribute Content", "Ratio of empty attribute tags",
                    "0 / 1", "(0.00%)"},
                   {"m2", "_ContentMultipleParts", "Help on multiple part Content", "Ratio of multiple part values",
                    "0.00%"}}));
  // The two texts of x differ, so there is no repeat to report, and the table has the same three
  // rows as for the second document.
  EXPECT_EQ(blocks.correlation,
            table({{"m1", "_ContentDuplicationMax", "Help on Max Content Duplication", "Max content duplication ratio",
                    "0.00%"},
                   {"m2", "_ContentDuplicationMean", "Help on Mean Content Duplication", "Mean content duplication",
                    "0.00%", "(content is highly uncorrelated)"},
                   {"m1", "_ContentDuplicationStdDev", "Help on Stddev Content Duplication",
                    "Standard Deviation content duplication", "0.00"}}));
  // The two bytes are the line feeds after the start tag of r and after the first </x>. They are
  // measured against the portion, not the file: 2 / 25 = 8.00%, where 33 bytes would give 6.06%.
  // Removing them would save just these bytes, so the gain has the same figure.
  EXPECT_EQ(blocks.spacing,
            table({{"m1", "_ContentSpacingIndentation", "Help on Content Indentation", "Indentation", "2 bytes",
                    "(8.00% of overall stream size)"},
                   {"m2", "_ContentSpacingIndentationGain", "Help on Content Indentation Gain",
                    "Gain obtained by removing indentation", "8.00%"},
                   {"m1", "_ContentSpacingWhites", "Help on white spaces in Content", "White spaces between attributes",
                    "&nbsp;not significant"}}));

  // This text does not go through logged(): it is written with the blanks already in place of the
  // tabs, as in the two before the colon of "Min nodename size". The structure size is printed as
  // 1 byte, 1 / 25 = 4.00%, where the HTML shows 0. The cumulated gain is -6 for the names, 0 for
  // patterns and 2 for the indentation, together -4 bytes or -16.00%. The new size is thus larger,
  // 25 + 4 = 29, and 25 / 29 = 0.86 is shown as a factor of 0.9.
  EXPECT_EQ(analysis.dump,
            "\n"
            "\n"
            "\n"
            "-------- Statistical dump for (parse_error.xml)--------\n"
            "\n"
            "Stream size : 25 bytes (portion only)\n"
            "Nb total lines : 3\n"
            "Nb total elements : 3\n"
            "Nb total attributes : 1\n"
            "Nb total comments : 0 (0.00% of overall stream size)\n"
            "Nb total CDATA sections : 0 (0.00% of overall stream size)\n"
            "Nb total P. instructions : 0\n"
            "Nb total namespaces used : 0\n"
            "\n"
            "-- Depth dump --\n"
            "\n"
            "Max : 2\n"
            "Mean : 1.67 \n"
            "StdDev : 0.44\n"
            "Ratio of elements of depth 1 : 1 / 3 (33.33%)\n"
            "  <r>\n"
            "Ratio of elements of depth 2 : 2 / 3 (66.67%)\n"
            "  <x>\n"
            "\n"
            "-- Struct-only dump --\n"
            "\n"
            "Min nodename size  : 0 bytes\n"
            "Max nodename size  : 0 bytes\n"
            "Mean nodename size  : 0.00 bytes\n"
            "StdDev nodename size  : 0.00\n"
            "\n"
            "Total size of structure : 1 bytes (4.00% of stream size)\n"
            "\n"
            "--> Potential gain on overall stream size : -24.00%\n"
            "     obtained with struct size made of reduced nodename sizes : 7 bytes\n"
            "\n"
            "\n"
            "Min Nb Attributes per element : N/A\n"
            "Max Nb Attributes per element : 0\n"
            "Mean Nb Attributes per element : 0.00\n"
            "StdDev Nb Attributes per element : 0.33\n"
            "\n"
            "\n"
            "Attributes disorder ratio : 0.00%\n"
            "\n"
            "\n"
            "-- Pattern dump --\n"
            "\n"
            "Nb patterns : 0\n"
            "\n"
            "\n"
            "-- Indentation dump --\n"
            "\n"
            "Indentation size : 2 bytes (8.00% of stream size)\n"
            "\n"
            "--> Potential gain on overall stream size : 8.00% obtained without indentation\n"
            "\n"
            "\n"
            "-- White spaces dump --\n"
            "\n"
            "Nb multiples spaces between attributes : not significant\n"
            "\n"
            "\n"
            "-- Content dump --\n"
            "\n"
            "Nb empty element tags in struct : 0\n"
            "Ratio of empty element tags in whole stream : 0 / 3 (0.00%)\n"
            "\n"
            "Nb empty attribute tags in struct : 0\n"
            "Ratio of empty attribute tags in whole stream : 0 / 1 (0.00%)\n"
            "\n"
            "\n"
            "Min content size : 1 bytes\n"
            "Max content size : 1 bytes\n"
            "Mean content size : 1.00 bytes\n"
            "\n"
            "\n"
            "Max content duplication ratio : 0.00%\n"
            "Mean content duplication ratio : 0.00% (content is highly uncorrelated)\n"
            "StdDev content duplication : 0.00\n"
            "\n"
            "\n"
            "Multiple part values ratio : 0.00% (not significant)\n"
            "\n"
            "\n"
            "Use of namespaces : none\n"
            "\n"
            "\n"
            "\n"
            "--> CUMULATED GAIN ON OVERALL STREAM SIZE : -16.00% (a factor of x 0.9, which is 29 bytes instead of 25 "
            "bytes)\n"
            "      obtained with reduced node sizes\n"
            "      and flatten patterns\n"
            "      and no indentation\n"
            "\n"
            "\n");
}

}  // namespace
