// quarvel-corpus.html: the summary of the corpus and its tree as an
// indented table, in the style of the reports and the batch index.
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

std::string number(int64_t value) { return "<td class=\"number\">" + std::to_string(value) + "</td>"; }

std::string summaryRow(const std::string& label, const std::string& value) {
  return "<tr><th scope=\"row\">" + label + "</th><td class=\"number\">" + value + "</td></tr>\n";
}

std::string datatypeName(const CCorpusNode& node) {
  if (const char* datatype = datatypeOfForms(node.datatypeForms())) return datatype;
  if (node.attribute || node.hadText) return "text";
  return node.children.empty() ? "empty" : "";
}

}  // namespace

void writeCorpusPage(const CCorpusTree& tree, const CCorpusSummary& summary, bool linkJson, bool linkIndex,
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
  tree.walk([&](const CCorpusNode& node, int32_t level) {
    const std::string name = escapeHtml(nameToUtf8(node.name));
    page += "<tr><td" + std::string(node.attribute ? " class=\"attribute\"" : "") + " style=\"padding-left: " +
            std::to_string(8 + 16 * (level + (node.attribute ? 1 : 0))) + "px\">" +
            (node.attribute ? "@" + name : "&lt;" + name + "&gt;") + "</td>";
    page += number(node.documents);
    page += "<td class=\"number\">" +
            formatText("%.2f%%", summary.merged > 0 ? percentOf(node.documents, summary.merged) : 0.0) + "</td>";
    page += number(node.occurrences) + number(node.minPerParent()) + number(node.maxPerParent);
    page += std::string("<td>") + (node.required() ? "required" : "optional") + "</td>";
    page += std::string("<td>") + valueKindName(node.kindByCounts()) + "</td><td>" + datatypeName(node) +
            "</td></tr>\n";
  });
  page += findEmbeddedTemplate(kCorpusEnd).bytes;
}

std::string formatCorpusPage(const CCorpusTree& tree, const CCorpusSummary& summary, bool linkJson, bool linkIndex) {
  return collectText([&](const CTextSink& sink) { writeCorpusPage(tree, summary, linkJson, linkIndex, sink); });
}
