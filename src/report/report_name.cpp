#include "report/report_name.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <utility>

#include "input/input_name.h"

namespace {

constexpr std::string_view kReportSuffix = ".stats.html";

std::string cutLastDot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// A local name without its extension: the cut is made in the last path
// segment only, and only at a dot after that segment's first character,
// so that no report lands outside its input's directory or is hidden.
std::string localReportBase(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const std::size_t segmentStart = name.rfind('/') + 1;  // npos + 1 is 0
  // A compression suffix goes first, by the same rule: a.xml.gz -> a.
  const std::size_t suffix = compressionSuffixLength(name);
  if (suffix > 0 && name.size() - suffix > segmentStart) name.remove_suffix(suffix);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= segmentStart) return std::string(name);
  return std::string(name.substr(0, dot));
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const int lower = std::tolower(static_cast<unsigned char>(c));
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
        hexDigit(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Keeps only characters that are safe in a file name on every common system.
std::string fileNameSafe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) && u < 0x80) && c != '.' && c != '-' && c != '_') c = '_';
  }
  return safe;
}

bool onlyDots(std::string_view text) { return text.find_first_not_of('.') == std::string_view::npos; }

// The base name (before ".stats.html") of a URL's report.
std::string urlReportBase(std::string_view url) {
  std::string_view rest = url.substr(url.find("://") + 3);
  const std::size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view path;
  if (authorityEnd != std::string_view::npos && rest[authorityEnd] == '/') {
    path = rest.substr(authorityEnd);
    path = path.substr(0, path.find_first_of("?#"));
  }

  // The last non-empty segment of the path names the report.
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string segment = fileNameSafe(percentDecoded(path.substr(path.rfind('/') + 1)));
  const std::size_t suffix = compressionSuffixLength(segment);
  if (suffix > 0 && segment.size() > suffix) segment.resize(segment.size() - suffix);
  if (!path.empty() && !onlyDots(cutLastDot(segment))) return cutLastDot(segment);

  // Else the host, without user information and port.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (!host.empty() && host.front() == '[') {
    host = host.substr(0, host.find(']') + 1);  // an IPv6 address: keep it whole
  } else {
    host = host.substr(0, host.find(':'));
  }
  const std::string safeHost = fileNameSafe(host);
  return onlyDots(safeHost) ? std::string("url") : safeHost;
}

}  // namespace

std::string reportFileName(std::string_view inputName) {
  if (inputName == kStandardInputName) return "stdin" + std::string(kReportSuffix);
  std::string base = isUrlInputName(inputName) ? urlReportBase(inputName) : localReportBase(inputName);
  return base + std::string(kReportSuffix);
}

std::string reportPathFor(std::string_view inputName, const std::string& outputDirectory) {
  const std::string beside = reportFileName(inputName);
  if (outputDirectory.empty()) return beside;
  std::string path = outputDirectory;
  if (path.back() != '/') path += '/';
  return path + beside.substr(beside.rfind('/') + 1);
}

std::string mirroredReportPath(std::string_view inputName, std::string_view relativePath,
                               const std::string& outputDirectory) {
  if (outputDirectory.empty() || relativePath.empty()) return reportPathFor(inputName, outputDirectory);
  std::string path = outputDirectory;
  if (path.back() != '/') path += '/';
  return path + reportFileName(relativePath);
}

namespace {

// The directory part of a path ("" for a bare name) and its last segment.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The path with its directory resolved (links followed, "." and ".."
// gone), so that two spellings of one place compare equal. A directory
// that does not resolve is kept as written.
std::string resolvedPath(const std::string& path) {
  auto [directory, name] = splitPath(path);
  std::unique_ptr<char, decltype(&free)> real(::realpath(directory.empty() ? "." : directory.c_str(), nullptr),
                                               &free);
  if (real == nullptr) return path;
  std::string resolved = real.get();
  if (resolved.back() != '/') resolved += '/';
  return resolved + name;
}

}  // namespace

std::string CReportPathAssigner::assign(std::string_view inputName, std::string_view relativePath, bool& renamed) {
  const std::string natural = mirroredReportPath(inputName, relativePath, m_szOutputDirectory);
  renamed = false;
  if (m_taken.insert(resolvedPath(natural)).second) return natural;

  renamed = true;
  const std::string stem = natural.substr(0, natural.size() - kReportSuffix.size());
  for (int number = 2;; ++number) {
    std::string candidate = stem + "-" + std::to_string(number) + std::string(kReportSuffix);
    if (m_taken.insert(resolvedPath(candidate)).second) return candidate;
  }
}
