// quarvel-corpus.html: the summary of the corpus and its tree as an
// indented table, in the style of the reports and the batch index.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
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

// A table row's bytes beside its name, numbers, kind and datatype (with room to spare).
constexpr size_t kFixedRowBytes = 512;

std::string summaryRow(const std::string& label, const std::string& value) {
  return "<tr><th scope=\"row\">" + label + "</th><td class=\"number\">" + value + "</td></tr>\n";
}

// A name needs converting or escaping for the page; most are plain ASCII
// with nothing to escape, and go as they are. Eight bytes at a time: a
// corpus may have a million names and values.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> special{};
  for (int c = 0x80; c < 0x100; ++c) special[static_cast<size_t>(c)] = true;
  for (const unsigned char c : {'&', '<', '>', '"'}) special[c] = true;
  return special;
}();
// Some byte of the eight at `bytes` is special.
bool hasSpecialByte(const char* bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if ((word & kHigh) != 0) return true;
  // Some byte is zero (every byte being below 0x80).
  const auto hasZeroByte = [](uint64_t value) { return ((value - kOnes) & ~value & kHigh) != 0; };
  // b | 2 is '>' only for '<' and '>', b | 4 is '&' only for '"' and '&'.
  return hasZeroByte((word | 2 * kOnes) ^ ('>' * kOnes)) || hasZeroByte((word | 4 * kOnes) ^ ('&' * kOnes));
}
bool needsEscape(std::string_view text) {
  if (text.size() < 8) {
    for (const char c : text)
      if (kSpecial[static_cast<unsigned char>(c)]) return true;
    return false;
  }
  for (size_t i = 0; i + 8 < text.size(); i += 8)
    if (hasSpecialByte(text.data() + i)) return true;
  return hasSpecialByte(text.data() + text.size() - 8);  // the last eight, whatever was seen before
}

// A share in hundredths of a percent (not below 0) as "12.34%", written at
// `out` (room for CRowWriter::kLongestNumber + 4 bytes); returns its end.
char* writeHundredths(char* out, int64_t hundredths) {
  out = std::to_chars(out, out + 20, hundredths / 100).ptr;
  const int64_t rest = hundredths % 100;
  *out++ = '.';
  *out++ = static_cast<char>('0' + rest / 10);
  *out++ = static_cast<char>('0' + rest % 10);
  *out++ = '%';
  return out;
}

// The rows of the tables, through a cursor into a buffer with room for a
// whole row reserved first: a corpus may have a million paths and as many
// names, and literals of known length copy without a call. Every write but
// `escaped` expects the room reserved.
class CRowWriter {
 public:
  explicit CRowWriter(const CTextSink& sink) : m_sink(sink), m_buffer(std::make_unique_for_overwrite<char[]>(kBlock)) {}
  ~CRowWriter() { flush(); }
  CRowWriter(const CRowWriter&) = delete;
  CRowWriter& operator=(const CRowWriter&) = delete;

  // Room for `bytes` more; what is held goes to the sink when they do not fit.
  void reserve(size_t bytes) {
    if (m_used + bytes <= m_size) return;
    flush();
    if (bytes > m_size) {
      m_buffer = std::make_unique_for_overwrite<char[]>(bytes);
      m_size = bytes;
    }
  }
  template <size_t N>
  void literal(const char (&text)[N]) {
    std::memcpy(m_buffer.get() + m_used, text, N - 1);
    m_used += N - 1;
  }
  void text(std::string_view text) {
    std::memcpy(m_buffer.get() + m_used, text.data(), text.size());
    m_used += text.size();
  }
  void character(char c) { m_buffer[m_used++] = c; }
  void number(long long number) {
    if (number >= 0 && number < 10) {  // most per-parent figures
      character(static_cast<char>('0' + number));
      return;
    }
    char* start = m_buffer.get() + m_used;
    m_used += static_cast<size_t>(std::to_chars(start, start + kLongestNumber, number).ptr - start);
  }
  // count of total in percent with two decimals.
  void share(int64_t count, int64_t total) {
    if (count == total && total > 0) {  // a path in every document
      literal("100.00%");
      return;
    }
    hundredths(total > 0 ? std::llround(percentOf(count, total) * 100) : 0);
  }
  // A share in hundredths of a percent as "12.34%".
  void hundredths(int64_t hundredths) {
    char* start = m_buffer.get() + m_used;
    m_used += static_cast<size_t>(writeHundredths(start, hundredths) - start);
  }
  // Text as the page shows it: UTF-8, escaped. Nothing to do for most
  // names and values; the rest reserve what they need.
  void escaped(std::string_view text) {
    if (needsEscape(text))
      converted(text);
    else
      this->text(text);
  }
  void flush() {
    if (m_used != 0) m_sink(std::string_view(m_buffer.get(), m_used));
    m_used = 0;
  }

  static constexpr size_t kLongestNumber = 24;

 private:
  void converted(std::string_view text) {
    const std::string shown = escapeHtml(nameToUtf8(text));
    reserve(shown.size());
    this->text(shown);
  }

  // Well above the report file's stream buffer (64 KiB): stdio writes most
  // of a piece that large straight to the file instead of copying it.
  static constexpr size_t kBlock = 256 * 1024;
  const CTextSink& m_sink;
  std::unique_ptr<char[]> m_buffer;
  size_t m_size = kBlock;
  size_t m_used = 0;
};

// The bytes of a value shown: at most kShownCharacters characters, after
// which the page writes "...".
constexpr size_t kShownCharacters = 40;
size_t shownBytes(std::string_view value) {
  if (value.size() <= kShownCharacters) return value.size();  // no more characters than bytes
  size_t characters = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
    if (characters++ == kShownCharacters) return i;
  }
  return value.size();
}

// Room for one value of the values cell beside its text, and for the end
// of the row after it.
constexpr size_t kValueBytes = 64 + CRowWriter::kLongestNumber;

// The cells "Distinct values" and "Values" and the end of the row: the
// number of distinct values (exact up to the limit, else "more than N")
// and, for a node with at most N, every value with its count; both empty
// for a node without values. Each value reserves its own room.
void writeValueCells(const CCorpusNode& node, int limit, CRowWriter& rows) {
  rows.literal("</td><td class=\"number\">");
  if (!node.hadText || !node.children.empty()) {
    rows.literal("</td><td></td></tr>\n");
    return;
  }
  const int64_t distinct = node.distinctValues();
  if (distinct < 0 || distinct > limit) {
    rows.literal("more than ");
    rows.number(limit);
    rows.literal("</td><td></td></tr>\n");
    return;
  }
  rows.number(distinct);
  rows.literal("</td><td>");
  bool first = true;
  for (const CValueCount& value : node.values.values()) {
    rows.reserve(kValueBytes + value.text.size());
    if (!first) rows.literal(", ");
    first = false;
    rows.character('"');
    const size_t shown = shownBytes(value.text);
    rows.escaped(std::string_view(value.text).substr(0, shown));
    if (shown < value.text.size()) rows.literal("...");
    rows.literal("\" (");
    rows.number(value.count);
    rows.character(')');
  }
  rows.literal("</td></tr>\n");
}

// A share in hundredths of a percent as "12.34%".
std::string shareText(int64_t hundredths) {
  char text[CRowWriter::kLongestNumber + 4];
  return std::string(text, writeHundredths(text, hundredths));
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
// Its rows go through `rows`, each buffer flushed before the other writes.
void writeNamesTable(const std::vector<CCorpusName>& names, const CCorpusSummary& summary, CChunkedText& page,
                     CRowWriter& rows) {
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
  page.flush();
  int64_t order = 0;
  for (const CCorpusName& name : names) {
    const int64_t hundredths = shareInHundredths(name.nameBytes, summary.bytes);
    rows.reserve(kFixedRowBytes + 8 * CRowWriter::kLongestNumber + name.name.size());
    rows.literal("<tr data-order=\"");
    rows.number(order++);
    rows.literal("\"><td>");
    rows.escaped(name.name);
    if (name.attribute)
      rows.literal("</td><td>attribute</td><td class=\"number\" data-value=\"");
    else
      rows.literal("</td><td>element</td><td class=\"number\" data-value=\"");
    rows.number(name.occurrences);
    rows.literal("\">");
    rows.number(name.occurrences);
    rows.literal("</td><td class=\"number\" data-value=\"");
    rows.number(name.nameBytes);
    rows.literal("\">");
    rows.number(name.nameBytes);
    rows.literal("</td><td class=\"number\" data-value=\"");
    rows.number(hundredths);
    rows.literal("\">");
    rows.hundredths(hundredths);
    rows.literal("</td><td data-value=\"");
    rows.number(hundredths);
    rows.literal("\"><span class=\"bar\"><span style=\"width: ");
    rows.hundredths(hundredths);
    rows.literal("\"></span></span></td></tr>\n");
  }
  rows.flush();
  page += "</tbody>\n</table>\n";
  const std::string_view script = findEmbeddedTemplate(kSortScript).bytes;
  std::string sorting(script.substr(script.find("<script"), script.find("</script>") + 9 - script.find("<script")));
  const std::string index = "getElementById(\"index\")";
  sorting.replace(sorting.find(index), index.size(), "getElementById(\"names\")");
  page += sorting + "\n";
}

// The rows of the corpus tree, one per path in the listing's order.
void writeTreeRows(const CCorpusListing& listing, const CCorpusSummary& summary, CRowWriter& rows) {
  const int limit = listing.tree().enumerationLimit();
  listing.forEach([&](const CCorpusNode& node, int32_t level, const CChildOrder*) {
    const char* kind = valueKindName(node.kindByCounts());
    const char* datatype = corpusDatatypeName(node);
    rows.reserve(kFixedRowBytes + 6 * CRowWriter::kLongestNumber + node.name.size() + std::strlen(kind) +
                 std::strlen(datatype));
    if (node.attribute)
      rows.literal("<tr><td class=\"attribute\" style=\"padding-left: ");
    else
      rows.literal("<tr><td style=\"padding-left: ");
    rows.number(8 + 16 * (level + (node.attribute ? 1 : 0)));
    if (node.attribute)
      rows.literal("px\">@");
    else
      rows.literal("px\">&lt;");
    rows.escaped(node.name);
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
    writeValueCells(node, limit, rows);
  });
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
  CRowWriter rows(sink);  // for both tables: a corpus may have a million paths
  writeNamesTable(names, summary, page, rows);
  page += "<h2>Corpus tree</h2>\n<table class=\"corpus\" id=\"tree\">\n<thead>\n<tr><th>Path</th><th>Documents</th>"
          "<th>Share of documents</th><th>Occurrences</th><th>Per parent, fewest</th><th>Per parent, most</th>"
          "<th>Required</th><th>Kind</th><th>Datatype</th><th>Distinct values</th><th>Values</th></tr>\n</thead>\n"
          "<tbody>\n";
  page.flush();
  writeTreeRows(listing, summary, rows);
  rows.flush();
  page += findEmbeddedTemplate(kCorpusEnd).bytes;
}

std::string formatCorpusPage(const CCorpusTree& tree, const CCorpusSummary& summary, bool linkJson, bool linkIndex) {
  const CCorpusListing listing(tree);
  return collectText([&](const CTextSink& sink) { writeCorpusPage(listing, summary, linkJson, linkIndex, sink); });
}
