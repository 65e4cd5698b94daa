/*
 * Reads the files of earlier runs back into memory and puts a run's inputs in order. The three
 * readers share one path: parseFile opens and parses, checkJsonLayout accepts the format and
 * version, and a CJsonFieldReader takes the fields, its exceptions turned into false with a
 * reason. listJsonFigures gives the sorted paths that orderRunInputs relies on when it merges them
 * with the rows from readRunIndex.
 */
#include "report/json_figures_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "corpus/corpus_builder.h"
#include "report/corpus_json.h"
#include "report/json_fields.h"
#include "report/utf8_text.h"

using Json = nlohmann::ordered_json;

namespace {
constexpr std::string_view kSuffix = ".stats.json";

bool endsWith(const std::string& text, std::string_view suffix) {
  // The size is compared first because the unsigned subtraction would wrap for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Opens a regular file for reading (a FIFO or a device named like one is
// never waited on) and parses it, its nesting bounded.
bool parseFile(const std::string& path, Json& document, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // The check goes through the open descriptor, so the file examined is the file read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    reason = "not a regular file";
    return false;
  }
  // From here the stream owns the descriptor and fclose closes both; before this succeeds, each
  // failure has to close fd itself.
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    reason = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  const bool parsed = parseJsonBounded(file, document, reason);
  std::fclose(file);
  return parsed;
}

// A link of an index row: null where the run wrote no such file, else a
// path ("" is none).
std::string linkOf(const Json& row, std::string_view key, const CJsonFieldReader& fields) {
  const Json& link = fields.field(row, key);
  if (link.is_null()) return "";
  const std::string& text = fields.textValue(link, "\"" + std::string(key) + "\"");
  // An empty text is refused so that the "" returned above can mean nothing but null.
  if (text.empty() || text.find('\0') != std::string::npos)
    throw CJsonFieldError("\"" + std::string(key) + "\" " + shortJson(text) + " is no path");
  return text;
}

// What the analysis records as a relative path: not empty, not absolute,
// no NUL, no ".." step.
bool isPlainRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    // For the last step find gives npos, which min turns into the end of the path. "a/../b" yields
    // the step ".." and is refused; "a..b" is one step and passes.
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view step(path.data() + start, end - start);
    if (step == "..") return false;
    start = end + 1;
  }
  return true;
}
}  // namespace

bool listJsonFigures(const std::string& directory, std::vector<std::string>& files, std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    reason = "not a directory";
    return false;
  }
  fs::recursive_directory_iterator walk(directory, fs::directory_options::none, error);
  const fs::recursive_directory_iterator end;
  for (; !error && walk != end; walk.increment(error)) {
    const std::string path = walk->path().string();
    // is_regular_file follows links, so a link to a regular file is listed although linked
    // directories are not entered.
    if (endsWith(walk->path().filename().string(), kSuffix) && walk->is_regular_file(error)) files.push_back(path);
  }
  if (error) {
    reason = error.message();
    return false;
  }
  // The walk has no defined order; orderRunInputs needs its files sorted by this same comparison.
  std::sort(files.begin(), files.end());
  return true;
}

// On false, `into.row` and the other texts may be partly filled; the corpus tree alone is taken
// back.
bool readJsonFigures(const std::string& path, int enumerationLimit, CMergedInput& into, std::string& reason) {
  Json document;
  if (!parseFile(path, document, reason) || !checkJsonLayout(document, "quarvel-stats", reason)) return false;
  CJsonFieldReader fields;
  try {
    into.row.name = fields.text(document, "input");
    into.row.status = fields.text(document, "status");
    const Json& relative = fields.field(document, "relativePath");
    if (!relative.is_null()) {
      into.relativePath = fields.textValue(relative, "\"relativePath\"");
      if (!isPlainRelativePath(into.relativePath))
        throw CJsonFieldError("\"relativePath\" " + shortJson(relative) + " is no path below a directory");
    }
    try {
      into.row.figures = readInputFigures(fields.field(document, "index"), fields);
    } catch (const CJsonFieldError& error) {
      // Caught and thrown again to say which part failed, as the index figures have field names of
      // their own.
      throw CJsonFieldError(std::string("index figures: ") + error.what());
    }
    const Json& corpus = fields.field(document, "corpus");
    const Json& omitted = fields.field(document, "corpusOmitted");
    // Rules for the two corpus members: a reason in "corpusOmitted" needs the status "analysed", a
    // null corpus and one of the known beginnings. Without a reason, an analysed input must have a
    // corpus and any other input must have null.
    const bool analysed = into.row.status == "analysed";
    // An input analysed in full has its facts, or the reason they were left out.
    if (!omitted.is_null()) {
      into.notMergedReason = fields.textValue(omitted, "\"corpusOmitted\"");
      const bool known = into.notMergedReason.rfind("not merged: ", 0) == 0 ||
                         into.notMergedReason.rfind(kNotNamespaceWellFormed, 0) == 0;
      if (!analysed || !corpus.is_null() || !known)
        throw CJsonFieldError("\"corpusOmitted\" " + shortJson(omitted) + " beside " + shortJson(corpus));
    } else if (analysed == corpus.is_null()) {
      throw CJsonFieldError(analysed ? "an input analysed in full without its corpus facts"
                                     : "corpus facts of an input not analysed in full");
    }
    if (analysed && corpus.is_object()) {
      into.corpus = std::make_unique<CCorpusTree>(enumerationLimit);
      readCorpusTree(corpus, *into.corpus, fields);
      // The file describes one input, so its tree must count exactly one document, or sums over
      // merged files would be off.
      if (into.corpus->root().documents != 1) throw CJsonFieldError("corpus facts of other than one document");
    }
  } catch (const CJsonFieldError& error) {
    // Reading may have stopped halfway through the tree, and a non-null corpus would pass for
    // complete facts.
    into.corpus.reset();
    reason = error.what();
    return false;
  }
  // One reader took both the index figures and the corpus, so this bounds the counts of both.
  into.largestCount = fields.largestCount();
  return true;
}

bool readCorpusJson(const std::string& path, CCorpusTree& into, int64_t& largestCount, std::string& reason) {
  Json document;
  if (!parseFile(path, document, reason) || !checkJsonLayout(document, "quarvel-corpus", reason)) return false;
  CJsonFieldReader fields;
  try {
    readCorpusTree(fields.field(document, "tree"), into, fields);
  } catch (const CJsonFieldError& error) {
    // Nothing read into the tree is undone here, so after false the caller must not use it.
    reason = error.what();
    return false;
  }
  largestCount = fields.largestCount();
  return true;
}

bool readRunIndex(const std::string& path, std::vector<CIndexedInput>& rows, std::string& reason) {
  Json document;
  if (!parseFile(path, document, reason) || !checkJsonLayout(document, "quarvel-index", reason)) return false;
  // Declared outside the try so that the handler can name the row: a fault at index 2 is reported
  // as "row 3".
  size_t at = 0;
  try {
    // The reference points into `document`, not into the temporary reader, so it stays valid.
    const Json& inputs = CJsonFieldReader().array(document, "inputs");
    for (; at < inputs.size(); ++at) {
      const Json& entry = inputs[at];
      // A fresh reader for each row keeps largestCount the row's own.
      CJsonFieldReader fields;
      CIndexedInput indexed;
      indexed.row.name = fields.text(entry, "input");
      indexed.row.status = fields.text(entry, "status");
      indexed.row.reportLink = linkOf(entry, "report", fields);
      indexed.row.jsonLink = linkOf(entry, "json", fields);
      if (!indexed.row.jsonLink.empty() && !endsWith(indexed.row.jsonLink, kSuffix))
        throw CJsonFieldError("\"json\" " + shortJson(indexed.row.jsonLink) + " is no NAME.stats.json");
      indexed.row.figures = readInputFigures(entry, fields);
      indexed.largestCount = fields.largestCount();
      rows.push_back(std::move(indexed));
    }
  } catch (const CJsonFieldError& error) {
    reason = "row " + std::to_string(at + 1) + ": " + error.what();
    // All or nothing: good rows before the bad one are dropped too.
    rows.clear();
    return false;
  }
  return true;
}

std::vector<CRunInput> orderRunInputs(const std::string& directory, const std::vector<std::string>& files,
                                      const std::vector<CIndexedInput>& rows) {
  namespace fs = std::filesystem;
  // A file is named by its link from the directory, as the index wrote it.
  const fs::path base = fs::path(directory).lexically_normal();
  // Keyed by the path relative to the directory, in UTF-8 as the index holds it: for the directory
  // "out", "out/a/x.stats.json" is found under "a/x.stats.json".
  std::unordered_map<std::string, size_t> byLink;
  for (size_t i = 0; i < files.size(); ++i)
    byLink.emplace(nameToUtf8(fs::path(files[i]).lexically_normal().lexically_relative(base).string()), i);
  std::vector<bool> named(files.size(), false);
  std::vector<CRunInput> listed;
  for (const CIndexedInput& indexed : rows) {
    CRunInput input;
    // Points into `rows`, which must outlive the result unchanged.
    input.indexed = &indexed;
    if (!indexed.row.jsonLink.empty()) {
      const auto found = byLink.find(fs::path(indexed.row.jsonLink).lexically_normal().string());
      // A file goes to the first row that names it; a second row with the same link gets the
      // resolved path below instead.
      if (found != byLink.end() && !named[found->second]) {
        named[found->second] = true;
        input.jsonPath = files[found->second];
      } else {
        input.jsonPath = (base / indexed.row.jsonLink).string();
      }
    }
    listed.push_back(std::move(input));
  }
  // The files of other runs into the same directory go in by path order.
  std::vector<CRunInput> ordered;
  // `next` only moves forward, so each file is passed once. With files a, b, c and rows c, a: b
  // goes before c, a is skipped as named, and the result is b, c, a. A row without a path moves
  // nothing and so stays behind its predecessor.
  size_t next = 0;
  for (const CRunInput& input : listed) {
    for (; !input.jsonPath.empty() && next < files.size() && files[next] < input.jsonPath; ++next)
      if (!named[next]) ordered.push_back({files[next], nullptr});
    ordered.push_back(input);
  }
  // Files sorting after the last row's path are still waiting here; with no rows at all, that is
  // every file.
  for (; next < files.size(); ++next)
    if (!named[next]) ordered.push_back({files[next], nullptr});
  return ordered;
}
