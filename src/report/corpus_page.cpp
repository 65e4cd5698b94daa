// quarvel-corpus.html: the summary of the corpus and its tree as an
// indented table, in the style of the reports and the batch index.
#include <charconv>
#include <cmath>
#include <string>

#include "model/value_kind.h"
#include "report/batch_index.h"
#include "report/corpus_builder.h"
#include "report/report_markup.h"
#include "report/template_store.h"
#include "report/text_format.h"
#include "report/utf8_text.h"

namespace {

constexpr int kCorpusHead = 162;
constexpr int kCorpusEnd = 163;
constexpr size_t kRowBlock = 64 * 1024;

std::string summaryRow(const std::string& label, const std::string& value) {
  return "<tr><th scope=\"row\">" + label + "</th><td class=\"number\">" + value + "</td></tr>\n";
}

void appendNumber(std::string& out, long long number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// count of total in percent with two decimals (printf is slow for a
// million rows).
void appendShare(std::string& out, int64_t count, int64_t total) {
  const long long hundredths = total > 0 ? std::llround(percentOf(count, total) * 100) : 0;
  appendNumber(out, hundredths / 100);
  const long long rest = hundredths % 100;
  out += '.';
  out += static_cast<char>('0' + rest / 10);
  out += static_cast<char>('0' + rest % 10);
  out += '%';
}

// A name as the page shows it; most names are plain ASCII with nothing to
// escape, and go as they are.
void appendName(std::string& out, std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"') {
      out += escapeHtml(nameToUtf8(name));
      return;
    }
  }
  out += name;
}

const char* datatypeName(const CCorpusNode& node) {
  if (const char* datatype = datatypeOfForms(node.datatypeForms())) return datatype;
  if (node.attribute || node.hadText) return "text";
  return node.children.empty() ? "empty" : "";
}

}  // namespace

void writeCorpusPage(const CCorpusListing& listing, const CCorpusSummary& summary, bool linkJson, bool linkIndex,
                     const CTextSink& sink) {
  CChunkedText page(sink);
  page += findEmbeddedTemplate(kCorpusHead).bytes;
  page += "<p>The schema the corpus implies: <a href=\"" + std::string(kCorpusSchemaName) + "\">" +
          std::string(kCorpusSchemaName) + "</a> (RELAX NG, compact syntax)";
  if (linkJson)
    page += "; the corpus as data: <a href=\"" + std::string(kCorpusJsonName) + "\">" + std::string(kCorpusJsonName) +
            "</a>";
  if (linkIndex)
    page += "; every input: <a href=\"" + std::string(kIndexPageName) + "\">" + std::string(kIndexPageName) + "</a>";
  page += ".</p>\n<h2>Summary</h2>\n<table class=\"corpus\" id=\"summary\">\n<tbody>\n";
  page += summaryRow("Documents merged", std::to_string(summary.merged));
  page += summaryRow("Documents not merged", std::to_string(summary.unmerged.size()));
  page += summaryRow("Total bytes (documents merged)", std::to_string(summary.bytes));
  page += summaryRow("Distinct paths (elements and attributes)", std::to_string(summary.paths));
  page += summaryRow("Paths used by every document", std::to_string(summary.inEveryDocument));
  page += summaryRow("Paths used by one document only", std::to_string(summary.inOneDocument));
  page += "</tbody>\n</table>\n";
  if (!summary.unmerged.empty()) {
    page += "<h2>Not merged</h2>\n<table class=\"corpus\" id=\"unmerged\">\n<thead>\n<tr><th>Input</th><th>Status</th>"
            "</tr>\n</thead>\n<tbody>\n";
    for (const CUnmergedInput& input : summary.unmerged)
      page += "<tr><td>" + escapeHtml(nameToUtf8(input.name)) + "</td><td class=\"failed\">" +
              escapeHtml(nameToUtf8(input.status)) + "</td></tr>\n";
    page += "</tbody>\n</table>\n";
  }
  page += "<h2>Corpus tree</h2>\n<table class=\"corpus\" id=\"tree\">\n<thead>\n<tr><th>Path</th><th>Documents</th>"
          "<th>Share of documents</th><th>Occurrences</th><th>Per parent, fewest</th><th>Per parent, most</th>"
          "<th>Required</th><th>Kind</th><th>Datatype</th></tr>\n</thead>\n<tbody>\n";
  std::string rows;  // a block of rows at a time: a corpus may have a million paths
  constexpr std::string_view kNumber = "</td><td class=\"number\">";
  listing.forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder*) {
    rows += node.attribute ? "<tr><td class=\"attribute\" style=\"padding-left: " : "<tr><td style=\"padding-left: ";
    appendNumber(rows, 8 + 16 * (level + (node.attribute ? 1 : 0)));
    rows += node.attribute ? "px\">@" : "px\">&lt;";
    appendName(rows, node.name);
    rows += node.attribute ? "</td><td class=\"number\">" : "&gt;</td><td class=\"number\">";
    appendNumber(rows, node.documents);
    rows += kNumber;
    appendShare(rows, node.documents, summary.merged);
    rows += kNumber;
    appendNumber(rows, node.occurrences);
    rows += kNumber;
    appendNumber(rows, node.minPerParent());
    rows += kNumber;
    appendNumber(rows, node.maxPerParent);
    rows += "</td><td>";
    rows += node.required() ? "required" : "optional";
    rows += "</td><td>";
    rows += valueKindName(node.kindByCounts());
    rows += "</td><td>";
    rows += datatypeName(node);
    rows += "</td></tr>\n";
    if (rows.size() >= kRowBlock) {
      page += rows;
      rows.clear();
    }
  });
  page += rows;
  page += findEmbeddedTemplate(kCorpusEnd).bytes;
}

std::string formatCorpusPage(const CCorpusTree& tree, const CCorpusSummary& summary, bool linkJson, bool linkIndex) {
  const CCorpusListing listing(tree);
  return collectText([&](const CTextSink& sink) { writeCorpusPage(listing, summary, linkJson, linkIndex, sink); });
}
