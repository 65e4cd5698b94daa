#include "report/json_figures_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "report/corpus_json.h"
#include "report/json_report.h"

using Json = nlohmann::ordered_json;

namespace {
constexpr std::string_view kSuffix = ".stats.json";

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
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
    if (endsWith(walk->path().filename().string(), kSuffix) && walk->is_regular_file(error)) files.push_back(path);
  }
  if (error) {
    reason = error.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  return true;
}

bool readJsonFigures(const std::string& path, int enumerationLimit, CMergedInput& into, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "cannot be read";
    return false;
  }
  Json document = Json::parse(in, nullptr, false);
  if (document.is_discarded() || !document.is_object() || document.value("format", "") != "quarvel-stats") {
    reason = "not the JSON figures of an input";
    return false;
  }
  const auto version = document.find("version");
  if (version == document.end() || !version->is_number_integer() || version->get<int64_t>() != kJsonLayoutVersion) {
    reason = version != document.end() && version->is_number_integer() && version->get<int64_t>() < kJsonLayoutVersion
                 ? "written by an older quarvel: run it again with --json"
                 : "JSON figures of an unknown layout version";
    return false;
  }
  const auto index = document.find("index");
  const auto corpus = document.find("corpus");
  if (!document["input"].is_string() || !document["status"].is_string() || index == document.end() ||
      corpus == document.end() || !readInputFigures(*index, into.row.figures)) {
    reason = "JSON figures without the index figures (written by an older quarvel?)";
    return false;
  }
  into.row.name = document["input"].get<std::string>();
  into.row.status = document["status"].get<std::string>();
  if (into.row.status == "analysed" && corpus->is_object() && corpus->contains("fault")) {
    const Json& fault = (*corpus)["fault"];
    if (!fault.is_string()) {
      reason = "corpus facts without their layout";
      return false;
    }
    into.corpusFault = fault.get<std::string>();
  } else if (into.row.status == "analysed" && !corpus->is_null()) {
    into.corpus = std::make_unique<CCorpusTree>(enumerationLimit);
    if (!readCorpusTree(*corpus, *into.corpus, reason)) return false;
  }
  return true;
}
