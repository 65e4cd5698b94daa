// The embedded templates: every id, the document head and the help blocks
// that the report's rows and subsection headers point to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/template_store.h"

namespace {

// Both sweeps over the templates, the one for plain ASCII and the one for escaped samples, walk
// this list, so a template whose id is not entered here escapes them. The ids are not contiguous:
// 139 and 141 are left out because their lookup has to fail.
const int kTemplateIds[] = {131, 132, 133, 134, 135, 136, 137, 138, 140,
                            142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 160, 161};

// A failed lookup is recorded with the id and the function still returns, because the fatal ASSERT
// macros can't be used in a function that returns a value. The result is a copy of the embedded
// bytes, which lets the tests search and cut it as a string.
std::string templateText(int id) {
  const TemplateLookup lookup = findEmbeddedTemplate(id);
  EXPECT_EQ(lookup.status, TemplateLookup::kFound) << id;
  return std::string(lookup.bytes);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ReportTemplates, EveryIdExistsAndIsPlainAscii) {
  for (const int id : kTemplateIds) {
    const std::string text = templateText(id);
    EXPECT_FALSE(text.empty()) << id;
    for (const char c : text) {
      // Where plain char is signed, a byte such as 0xE9 would be -23 and pass as below 0x80; as
      // unsigned char it is 233 and fails. Of the control characters below 0x20 only the line feed
      // is let through, so a tab or a carriage return fails too.
      const unsigned char u = static_cast<unsigned char>(c);
      ASSERT_TRUE(u < 0x80 && (u >= 0x20 || c == '\n')) << "template " << id << " byte " << int(u);
    }
  }
  // Gaps inside the id range, and zero, must be reported as missing and not come back as a found
  // template with empty text.
  EXPECT_EQ(findEmbeddedTemplate(139).status, TemplateLookup::kMissing);
  EXPECT_EQ(findEmbeddedTemplate(141).status, TemplateLookup::kMissing);
  EXPECT_EQ(findEmbeddedTemplate(0).status, TemplateLookup::kMissing);
}

TEST(ReportTemplates, BodyAndEndTemplatesAreExact) {
  // Compared whole, so even an added line break fails: the body tag has none after it, while the
  // end template begins and ends with one.
  EXPECT_EQ(templateText(133), "<body>");
  EXPECT_EQ(templateText(132), "\n</body>\n</html>\n");
}

TEST(ReportTemplates, HeadDeclaresTheDocumentStyleAndScripts) {
  // The page title, which names the input, is written between the two.
  const std::string start = templateText(131);
  // rfind with position 0 tries only the very start of the text, so this is a "starts with" test.
  EXPECT_EQ(start.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"", 0), 0u);
  EXPECT_TRUE(contains(start, "content=\"text/html; charset=utf-8\""));
  EXPECT_EQ(start.find("<title>"), std::string::npos);
  const std::string head = templateText(151);

  // The style sheet sits in an HTML comment inside the style element.
  const std::size_t style = head.find("<style");
  // Each search starts at the previous hit, which checks the order of the parts as well as their
  // presence. A part that isn't found gives npos, and every later search from npos gives npos
  // again, so the one assertion on styleEnd covers all four.
  const std::size_t open = head.find("<!--", style);
  const std::size_t close = head.find("-->", open);
  const std::size_t styleEnd = head.find("</style>", close);
  ASSERT_NE(styleEnd, std::string::npos);
  // Only the text inside the HTML comment is kept, so a selector that stands outside it does not
  // count. The leading dot in the names below matters: ".section {" is not satisfied by
  // ".subsection {".
  const std::string sheet = head.substr(open, close - open);
  for (const char* selector : {"body {", ".section {", ".subsection {", ".subsectionlink {", ".link {",
                               ".helper {", ".dump {", ".m1 {", ".m2 {"}) {
    EXPECT_TRUE(contains(sheet, selector)) << selector;
  }
  EXPECT_TRUE(contains(sheet, "display: none"));

  // The script has to follow the style element. As above, a missing opening tag carries through to
  // scriptEnd and is caught there.
  const std::size_t script = head.find("<script", styleEnd);
  const std::size_t scriptEnd = head.find("</script>", script);
  ASSERT_NE(scriptEnd, std::string::npos);
  const std::string code = head.substr(script, scriptEnd - script);
  // Other templates call these functions by name: help blocks and subsection headers call
  // showhelper, and the shared sample is written by writebookshop. Renaming one here breaks those
  // calls without any error in the C++ code.
  for (const char* function : {"function showhelper(elem, bShow)", "function writebookshop()",
                               "function showChart_Max(title, height, color, data, datatips)"}) {
    EXPECT_TRUE(contains(code, function)) << function;
  }
  EXPECT_TRUE(contains(code, "bookshop.dtd"));
  // find gives the first closing tag, and its position must be 8 characters before the end, the
  // length of the tag and its line feed. That rules out both trailing text and an earlier second
  // tag.
  EXPECT_EQ(head.find("</head>"), head.size() - std::string("</head>\n").size());
}

// Ties an element id to the template that must hold it. The heading is the bold text in the block,
// which can differ from the link title used in the report's rows; the shared sample test leaves it
// empty because it looks only at the id.
struct HelpBlock {
  int templateId;
  const char* id;
  const char* heading;
};

// Every help block, in the template that holds it, with its heading.
const HelpBlock kHelpBlocks[] = {
    {134, "_StreamSize", "Stream Size"},
    {134, "_NbTotalLines", "Nb total lines"},
    {134, "_NbTotalElements", "Nb total elements"},
    {134, "_NbTotalAttributes", "Nb total attributes"},
    {134, "_NbTotalComments", "Nb total comments"},
    {134, "_NbTotalCDATASections", "Nb total CDATA sections"},
    {134, "_NbTotalPInstructions", "Nb total process instructions"},
    {134, "_NbTotalNamespaces", "Nb total namespaces"},
    {136, "_PatternGeneral", "Structure Pattern"},
    {137, "_DistinctPatterns", "Distinct patterns"},
    {137, "_PatternOccurences", "Pattern occurences"},
    {137, "_PatternHeight", "Pattern height"},
    {137, "_PatternSize", "Pattern size"},
    {137, "_PatternFlattenSize", "Flatten Pattern size"},
    {137, "_PatternGain", "Flatten Pattern Gain"},
    {138, "_DepthGeneral", "Structure Depth"},
    {138, "_DepthMax", "Depth Max"},
    {138, "_DepthMean", "Depth Mean"},
    {138, "_DepthStdDev", "Depth Standard Deviation"},
    {138, "_DepthElement", "Occurences of depth of an element"},
    {138, "_DepthElementListing", "Listing of elements at a given depth"},
    {140, "_NamingGeneral", "Structure node naming strategy"},
    {140, "_NamingMin", "Nodename minimum size"},
    {140, "_NamingMax", "Nodename maximum size"},
    {140, "_NamingMean", "Nodename Mean size"},
    {140, "_NamingStdDev", "Nodename Standard Deviation"},
    {140, "_NamingElement", "Occurences of Nodenames"},
    {140, "_NamingElementListing", "Listing of elements and attributes with a given name size"},
    {140, "_NamingTotalSize", "Total size of structure"},
    {140, "_NamingGain", "Nodename Gain"},
    {146, "_AttributesGeneral", "Structure attributes"},
    {146, "_AttributesMin", "Min Attributes per element"},
    {146, "_AttributesMax", "Max Attributes per element"},
    {146, "_AttributesMean", "Mean Attributes per element"},
    {146, "_AttributesStdDev", "Standard Deviation Attributes per element"},
    {146, "_AttributesDisorder", "Attributes disorder ratio"},
    {147, "_NamespacesGeneral", "Structure Namespaces"},
    {147, "_NamespacesRatio", "Use of namespaces"},
    {147, "_NamespacesList", "List of namespaces"},
    {148, "_RawContent", "Raw Content"},
    {148, "_ContentMin", "Content minimum size"},
    {148, "_ContentMax", "Content maximum size"},
    {148, "_ContentMean", "Content mean size"},
    {148, "_ContentEmptyElement", "Empty element tags"},
    {148, "_ContentEmptyAttribute", "Empty attribute tags"},
    {148, "_ContentMultipleParts", "Multiple part values"},
    {149, "_ContentCorrelation", "Content correlation"},
    {149, "_ContentDuplicationMax", "Max Content Duplication"},
    {149, "_ContentDuplicationMean", "Mean Content Duplication"},
    {149, "_ContentDuplicationStdDev", "Standard Deviation Content Duplication"},
    {149, "_ContentDuplication", "Topmost Duplicated Content"},
    {150, "_ContentSpacing", "Content spacing"},
    {150, "_ContentSpacingIndentation", "Content Indentation"},
    {150, "_ContentSpacingIndentationGain", "Content Indentation Gain"},
    {150, "_ContentSpacingWhites", "white spaces in Content"},
};

// Help blocks and chart blocks are matched by their whole opening tag, so this attribute must
// agree with the templates character for character.
const std::string kBlockStyle = "style=\"border-top:1px solid green; border-bottom:1px solid green\"";

// The second argument 0 is what sets this call apart from the one in the subsection headers, which
// pass the id alone. The closing div is included because the link must be the last thing in its
// block.
std::string closeLink(const std::string& id) {
  return "<a href=\"javascript:showhelper('" + id + "',0)\" class=\"link\">Close this one</a>\n</div>";
}

TEST(ReportTemplates, EveryHelpBlockIsCompleteInItsTemplate) {
  for (const HelpBlock& block : kHelpBlocks) {
    const std::string text = templateText(block.templateId);
    const std::string id = block.id;
    const std::string opening = "<div id=\"" + id + "\" class=\"helper\" " + kBlockStyle + ">\n";
    const std::size_t start = text.find(opening);
    ASSERT_NE(start, std::string::npos) << id << " in " << block.templateId;
    // The block is taken to end at the first closing div, so a help text can't contain a div of
    // its own. The 6 below is the length of that tag: with start 100 and end 500 the body is the
    // 406 characters from 100.
    const std::size_t end = text.find("</div>", start);
    const std::string body = text.substr(start, end + 6 - start);
    const std::string heading = std::string("Help on <b>") + block.heading + "</b> : <br>\n";
    // The heading must come directly after the opening tag, not just somewhere in the block.
    EXPECT_EQ(body.find(heading), opening.size()) << id;
    // Some prose between the heading and the close link.
    EXPECT_GT(body.size(), opening.size() + heading.size() + closeLink(id).size() + 80) << id;
    EXPECT_EQ(body.substr(body.size() - closeLink(id).size()), closeLink(id)) << id;
    // Searching again from one character further on finds a second block with the same id, but
    // only within this template.
    EXPECT_EQ(text.find(opening, start + 1), std::string::npos) << id << " twice";
  }
}

TEST(ReportTemplates, SamplesInHelpTextsAreEscaped) {
  // Inside a <pre> of a help text only the entities may stand for markup.
  for (const int id : kTemplateIds) {
    // This template carries the style sheet and the scripts rather than help texts, so the rule
    // for samples does not apply to it.
    if (id == 151) continue;
    const std::string text = templateText(id);
    for (std::size_t pre = text.find("<pre>"); pre != std::string::npos; pre = text.find("<pre>", pre + 1)) {
      const std::size_t end = text.find("</pre>", pre);
      ASSERT_NE(end, std::string::npos) << id;
      // The 5 skips the opening tag itself: with pre at 10 and end at 40 the sample is the 25
      // characters from 15. Any tag inside the sample, even one for bold text, fails the check
      // below, and so does a bare double quote.
      const std::string sample = text.substr(pre + 5, end - pre - 5);
      EXPECT_EQ(sample.find_first_of("<>\""), std::string::npos) << id << ": " << sample;
    }
  }
}

TEST(ReportTemplates, TheSharedSampleIsEmbeddedWhereItIsExplained) {
  // Help texts hold this call instead of a copy of the sample, so they depend on the script in
  // template 151 being on the same page.
  const std::string call = "<script language=\"javascript\">writebookshop()</script>";
  const HelpBlock withSample[] = {
      {134, "_NbTotalLines", ""},   {134, "_NbTotalElements", ""},
      {134, "_NbTotalAttributes", ""}, {134, "_NbTotalComments", ""},
      {134, "_NbTotalPInstructions", ""}, {138, "_DepthGeneral", ""},
      {140, "_NamingGeneral", ""},  {150, "_ContentSpacingIndentation", ""},
  };
  for (const HelpBlock& block : withSample) {
    const std::string text = templateText(block.templateId);
    const std::size_t start = text.find(std::string("<div id=\"") + block.id + "\"");
    const std::size_t end = text.find("</div>", start);
    // The search is limited to the one block, so a call in a neighbouring help text of the same
    // template can't make it pass.
    EXPECT_NE(text.substr(start, end - start).find(call), std::string::npos) << block.id;
  }
}

TEST(ReportTemplates, SubsectionHeadersLinkToTheirHelpBlocks) {
  struct Subsection {
    int templateId;
    const char* name;
    const char* id;
    const char* title;
  } subsections[] = {
      {136, "Structure pattern", "_PatternGeneral", "Help on Structure Pattern"},
      {138, "Structure depth", "_DepthGeneral", "Help on Structure Depth"},
      {140, "Structure node naming strategy", "_NamingGeneral", "Help on Structure node naming strategy"},
      {146, "Structure attributes", "_AttributesGeneral", "Help on Structure attributes"},
      {147, "Structure namespaces", "_NamespacesGeneral", "Help on Structure namespaces"},
      {148, "Raw content", "_RawContent", "Help on Raw content"},
      {149, "Content correlation", "_ContentCorrelation", "Help on Content correlation"},
      {150, "Content spacing", "_ContentSpacing", "Help on Content spacing"},
  };
  for (const Subsection& s : subsections) {
    // The header is matched as one string, with its link, tooltip and visible name together. The
    // id in the link must be that of a block in kHelpBlocks, or the question mark would have
    // nothing to open.
    const std::string header = std::string("<table width=\"100%\"><tr><td class=\"subsection\">") +
                               "<a href=\"javascript:showhelper('" + s.id + "')\" title=\"" + s.title +
                               "\" class=\"subsectionlink\">?</a> " + s.name + "</td></tr></table>";
    EXPECT_TRUE(contains(templateText(s.templateId), header)) << s.name;
  }
  // Template 148 is in both tables: it opens the Content section and also holds that section's
  // first subsection header. The Structure heading has template 135, which holds no block of
  // kHelpBlocks.
  for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
           {134, "General"}, {135, "Structure"}, {148, "Content"}}) {
    EXPECT_TRUE(contains(templateText(id), "<p><table width=\"100%\"><tr><td class=\"section\">" + name +
                                               "</td></tr></table></p>"))
        << name;
  }
}

TEST(ReportTemplates, ChartBlocksOpenInOneTemplateAndCloseInTheNext) {
  // The first template is nothing but an opening div and the second supplies its end, so whatever
  // is written between them lies inside the collapsible block. The two must be written as a pair
  // and in this order, or the page's divs no longer balance.
  for (const auto& [opening, legend, id] : std::vector<std::tuple<int, int, std::string>>{
           {142, 143, "_DepthChart"}, {144, 145, "_NamingChart"}}) {
    EXPECT_EQ(templateText(opening), "<div id=\"" + id + "\" class=\"helper\" " + kBlockStyle + ">\n");
    const std::string text = templateText(legend);
    EXPECT_EQ(text.rfind("Legend :<br>", 0), 0u) << id;
    // The extra 1 is for the line feed after the closing div, which the help block check does not
    // include.
    EXPECT_EQ(text.substr(text.size() - closeLink(id).size() - 1), closeLink(id) + "\n") << id;
  }
}

}  // namespace
