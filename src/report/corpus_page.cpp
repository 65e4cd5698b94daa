// quarvel-corpus.html: the summary of the corpus and its tree as an
// indented table, in the style of the reports and the batch index.
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "model/value_kind.h"
#include "report/corpus_names.h"
#include "report/batch_index.h"
#include "report/corpus_outputs.h"
#include "report/report_markup.h"
#include "report/template_store.h"
#include "report/text_format.h"
#include "report/utf8_text.h"

namespace {

constexpr int kCorpusHead = 162;
constexpr int kCorpusEnd = 163;
constexpr int kSortScript = 161;  // the index's: it sorts the table of id "index"

// A row's bytes beside its name, numbers, kind and datatype (with room to spare).
constexpr size_t kFixedRowBytes = 512;

std::string summaryRow(const std::string& label, const std::string& value) {
  return "<tr><th scope=\"row\">" + label + "</th><td class=\"number\">" + value + "</td></tr>\n";
}

// The rows of the tree, through a cursor into a buffer with room for a
// whole row reserved first: a corpus may have a million paths, and literals
// of known length copy without a call.
class CRowWriter {
 public:
  explicit CRowWriter(const CTextSink& sink) : m_sink(sink), m_buffer(kBlock, '\0') {}
  ~CRowWriter() { flush(); }
  CRowWriter(const CRowWriter&) = delete;
  CRowWriter& operator=(const CRowWriter&) = delete;

  // Room for `bytes` more; what is held goes to the sink when they do not fit.
  void reserve(size_t bytes) {
    if (m_used + bytes <= m_buffer.size()) return;
    flush();
    if (bytes > m_buffer.size()) m_buffer.resize(bytes);
  }
  template <size_t N>
  void literal(const char (&text)[N]) {
    std::memcpy(m_buffer.data() + m_used, text, N - 1);
    m_used += N - 1;
  }
  void text(std::string_view text) {
    std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
    m_used += text.size();
  }
  void character(char c) { m_buffer[m_used++] = c; }
  void number(long long number) {
    if (number >= 0 && number < 10) {  // most per-parent figures
      character(static_cast<char>('0' + number));
      return;
    }
    char* start = m_buffer.data() + m_used;
    m_used += static_cast<size_t>(std::to_chars(start, start + kLongestNumber, number).ptr - start);
  }
  // count of total in percent with two decimals.
  void share(int64_t count, int64_t total) {
    if (count == total && total > 0) {  // a path in every document
      literal("100.00%");
      return;
    }
    const long long hundredths = total > 0 ? std::llround(percentOf(count, total) * 100) : 0;
    number(hundredths / 100);
    const long long rest = hundredths % 100;
    character('.');
    character(static_cast<char>('0' + rest / 10));
    character(static_cast<char>('0' + rest % 10));
    character('%');
  }
  void flush() {
    if (m_used != 0) m_sink(std::string_view(m_buffer.data(), m_used));
    m_used = 0;
  }

  static constexpr size_t kLongestNumber = 24;

 private:
  static constexpr size_t kBlock = 64 * 1024;
  const CTextSink& m_sink;
  std::string m_buffer;
  size_t m_used = 0;
};

// A name needs converting or escaping for the page; most are plain ASCII
// with nothing to escape, and go as they are.
bool needsEscape(std::string_view name) {
  static const auto kSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0x80; c < 0x100; ++c) special[static_cast<size_t>(c)] = true;
    for (const unsigned char c : {'&', '<', '>', '"'}) special[c] = true;
    return special;
  }();
  for (const char c : name)
    if (kSpecial[static_cast<unsigned char>(c)]) return true;
  return false;
}

// At most kShownCharacters characters of a value, then "...".
constexpr size_t kShownCharacters = 40;
std::string shownValue(const std::string& value) {
  size_t characters = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
    if (characters++ == kShownCharacters) return value.substr(0, i) + "...";
  }
  return value;
}

// The number of distinct values (exact up to the limit, else "more than N")
// and, for a node with at most N, every value with its count; both empty
// for a node without values.
std::pair<std::string, std::string> valueCells(const CCorpusNode& node, int limit) {
  if (!node.hadText || !node.children.empty()) return {};
  const int64_t distinct = node.distinctValues();
  if (distinct < 0 || distinct > limit) return {"more than " + std::to_string(limit), ""};
  std::string values;
  for (const CValueCount& value : node.values.values()) {
    if (!values.empty()) values += ", ";
    values += '"';  // appended piece by piece: no temporary string per value
    values += escapeHtml(nameToUtf8(shownValue(value.text)));
    values += "\" (";
    values += std::to_string(value.count);
    values += ')';
  }
  return {std::to_string(distinct), values};
}

// A share in hundredths of a percent as "12.34%".
std::string shareText(int64_t hundredths) {
  const std::string rest = std::to_string(hundredths % 100);
  return std::to_string(hundredths / 100) + (rest.size() == 1 ? ".0" : ".") + rest + "%";
}

// The corpus's bytes as one stacked bar, its parts' figures beside it.
void writeByteSplit(const CCorpusByteSplit& split, int64_t total, CChunkedText& page) {
  struct Part {
    const char* label;
    const char* colour;  // each at least 3:1 against the white page
    int64_t bytes;
  };
  const Part parts[] = {
      {"Element names", "#1A4FB5", split.elementNames}, {"Attribute names", "#6A1B9A", split.attributeNames},
      {"Indentation", "#2E7D32", split.indentation},     {"Content values", "#B00020", split.values},
      {"Comments", "#8B4513", split.comments},           {"Other markup", "#555555", split.otherMarkup},
  };
  page += "<h2>Where the bytes go</h2>\n<div class=\"split\"><div class=\"stack\" role=\"img\" "
          "aria-label=\"The total bytes by what they hold\">";
  for (const Part& part : parts)
    page += std::string("<span style=\"width: ") + shareText(shareInHundredths(part.bytes, total)) +
            "; background-color: " + part.colour + "\" title=\"" + part.label + "\"></span>";
  page += "</div>\n<table class=\"corpus\" id=\"split\">\n<tbody>\n";
  for (const Part& part : parts)
    page += std::string("<tr><th scope=\"row\"><span class=\"swatch\" style=\"background-color: ") + part.colour +
            "\"></span> " + part.label + "</th><td class=\"number\">" + std::to_string(part.bytes) +
            "</td><td class=\"number\">" + shareText(shareInHundredths(part.bytes, total)) + "</td></tr>\n";
  page += "</tbody>\n</table></div>\n";
}

// The names table, most bytes first; each header sorts it (the index's script).
void writeNamesTable(const std::vector<CCorpusName>& names, const CCorpusSummary& summary, CChunkedText& page) {
  page += "<h2>Names</h2>\n<p>Each expanded name over all its paths: the bytes its written names take in the stream "
          "(an element's twice where it has an end tag) and their share of the total bytes. Click a column's header "
          "to sort by it; click again to reverse.</p>\n<table class=\"corpus\" id=\"names\">\n<thead>\n<tr>"
          "<th data-type=\"text\" aria-sort=\"none\"><button type=\"button\">Name</button></th>"
          "<th data-type=\"text\" aria-sort=\"none\"><button type=\"button\">Type</button></th>"
          "<th data-type=\"number\" aria-sort=\"none\"><button type=\"button\">Occurrences</button></th>"
          "<th data-type=\"number\" aria-sort=\"none\"><button type=\"button\">Name bytes</button></th>"
          "<th data-type=\"number\" aria-sort=\"none\"><button type=\"button\">Share of bytes</button></th>"
          "<th data-type=\"number\" aria-sort=\"none\"><button type=\"button\">Share, drawn</button></th>"
          "</tr>\n</thead>\n<tbody>\n";
  int64_t order = 0;
  for (const CCorpusName& name : names) {
    const int64_t hundredths = shareInHundredths(name.nameBytes, summary.bytes);
    const std::string share = std::to_string(hundredths);
    const std::string shown = shareText(hundredths);
    const std::string occurrences = std::to_string(name.occurrences);
    const std::string bytes = std::to_string(name.nameBytes);
    page += "<tr data-order=\"" + std::to_string(order++) + "\"><td>" + escapeHtml(nameToUtf8(name.name)) + "</td><td>" +
            (name.attribute ? "attribute" : "element") + "</td><td class=\"number\" data-value=\"" + occurrences +
            "\">" + occurrences + "</td><td class=\"number\" data-value=\"" + bytes + "\">" + bytes +
            "</td><td class=\"number\" data-value=\"" + share + "\">" + shown + "</td><td data-value=\"" + share +
            "\"><span class=\"bar\"><span style=\"width: " + shown + "\"></span></span></td></tr>\n";
  }
  page += "</tbody>\n</table>\n";
  const std::string_view script = findEmbeddedTemplate(kSortScript).bytes;
  std::string sorting(script.substr(script.find("<script"), script.find("</script>") + 9 - script.find("<script")));
  const std::string index = "getElementById(\"index\")";
  sorting.replace(sorting.find(index), index.size(), "getElementById(\"names\")");
  page += sorting + "\n";
}

}  // namespace

const char* corpusDatatypeName(const CCorpusNode& node) {
  if (const char* datatype = datatypeOfForms(node.datatypeForms())) return datatype;
  if (node.attribute || node.hadText) return "text";
  return node.children.empty() ? "empty" : "";
}

void writeCorpusPage(const CCorpusListing& listing, const CCorpusSummary& summary, bool linkJson, bool linkIndex,
                     const CTextSink& sink) {
  CChunkedText page(sink);
  page += findEmbeddedTemplate(kCorpusHead).bytes;
  const std::vector<CCorpusName> names = corpusNamesOf(listing);
  writeByteSplit(corpusByteSplitOf(names, listing, summary.bytes), summary.bytes, page);
  if (summary.interruption)
    page += "<p class=\"interrupted\"><strong>" + interruptionText(*summary.interruption) + "</strong></p>\n";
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
  writeNamesTable(names, summary, page);
  page += "<h2>Corpus tree</h2>\n<table class=\"corpus\" id=\"tree\">\n<thead>\n<tr><th>Path</th><th>Documents</th>"
          "<th>Share of documents</th><th>Occurrences</th><th>Per parent, fewest</th><th>Per parent, most</th>"
          "<th>Required</th><th>Kind</th><th>Datatype</th><th>Distinct values</th><th>Values</th></tr>\n</thead>\n"
          "<tbody>\n";
  page.flush();
  {
    CRowWriter rows(sink);
    std::string escaped;
    listing.forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder*) {
      std::string_view name = node.name;
      if (needsEscape(name)) {
        escaped = escapeHtml(nameToUtf8(name));
        name = escaped;
      }
      const char* kind = valueKindName(node.kindByCounts());
      const char* datatype = corpusDatatypeName(node);
      const auto [distinct, values] = valueCells(node, listing.tree().enumerationLimit());
      rows.reserve(kFixedRowBytes + 6 * CRowWriter::kLongestNumber + name.size() + std::strlen(kind) +
                   std::strlen(datatype) + distinct.size() + values.size());
      if (node.attribute)
        rows.literal("<tr><td class=\"attribute\" style=\"padding-left: ");
      else
        rows.literal("<tr><td style=\"padding-left: ");
      rows.number(8 + 16 * (level + (node.attribute ? 1 : 0)));
      if (node.attribute)
        rows.literal("px\">@");
      else
        rows.literal("px\">&lt;");
      rows.text(name);
      if (node.attribute)
        rows.literal("</td><td class=\"number\">");
      else
        rows.literal("&gt;</td><td class=\"number\">");
      rows.number(node.documents);
      rows.literal("</td><td class=\"number\">");
      rows.share(node.documents, summary.merged);
      rows.literal("</td><td class=\"number\">");
      rows.number(node.occurrences);
      rows.literal("</td><td class=\"number\">");
      rows.number(node.minPerParent());
      rows.literal("</td><td class=\"number\">");
      rows.number(node.maxPerParent);
      if (node.required())
        rows.literal("</td><td>required</td><td>");
      else
        rows.literal("</td><td>optional</td><td>");
      rows.text(kind);
      rows.literal("</td><td>");
      rows.text(datatype);
      rows.literal("</td><td class=\"number\">");
      rows.text(distinct);
      rows.literal("</td><td>");
      rows.text(values);
      rows.literal("</td></tr>\n");
    });
  }
  page += findEmbeddedTemplate(kCorpusEnd).bytes;
}

std::string formatCorpusPage(const CCorpusTree& tree, const CCorpusSummary& summary, bool linkJson, bool linkIndex) {
  const CCorpusListing listing(tree);
  return collectText([&](const CTextSink& sink) { writeCorpusPage(listing, summary, linkJson, linkIndex, sink); });
}
