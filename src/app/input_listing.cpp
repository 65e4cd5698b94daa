#include "app/input_listing.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/input_name.h"

namespace {

// *.xml, also compressed: *.xml.gz, *.xml.bz2, *.xml.xz, *.xml.zst.
bool hasXmlExtension(const std::string& name) {
  const size_t size = name.size() - compressionSuffixLength(name);
  return size >= 4 && strncasecmp(name.c_str() + size - 4, ".xml", 4) == 0;
}

std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The names in the directory, "." and ".." left out, in byte order.
bool sortedEntries(const std::string& directory, std::vector<std::string>& names, int& error) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) {
    error = errno;
    return false;
  }
  errno = 0;
  while (dirent* entry = readdir(stream)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  error = errno;
  closedir(stream);
  std::sort(names.begin(), names.end());
  return error == 0;
}

}  // namespace

void listDirectoryInputs(const std::string& directory, bool recursive, std::vector<std::string>& inputs,
                         std::vector<ListingProblem>& problems) {
  std::vector<std::string> names;
  int error = 0;
  if (!sortedEntries(directory, names, error)) {
    problems.push_back({directory, std::string("cannot read directory: ") + std::strerror(error)});
    if (names.empty()) return;
  }
  for (const std::string& name : names) {
    const std::string path = joined(directory, name);
    if (recursive) {
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        listDirectoryInputs(path, true, inputs, problems);
        continue;
      }
      if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    }
    if (hasXmlExtension(name)) inputs.push_back(path);
  }
}

bool readInputList(const std::string& listFile, std::vector<std::string>& inputs, std::string& reason) {
  const bool standardInput = listFile == kStandardInputName;
  FILE* stream = standardInput ? stdin : std::fopen(listFile.c_str(), "r");
  if (stream == nullptr) {
    reason = std::string("cannot open list of inputs: ") + std::strerror(errno);
    return false;
  }
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  errno = 0;
  while ((length = ::getline(&line, &capacity, stream)) >= 0) {
    if (length > 0 && line[length - 1] == '\n') --length;
    if (length > 0) inputs.emplace_back(line, static_cast<size_t>(length));
    errno = 0;
  }
  const int error = std::ferror(stream) ? errno : 0;
  std::free(line);
  if (!standardInput) std::fclose(stream);
  if (error != 0) {
    reason = std::string("cannot read list of inputs: ") + std::strerror(error);
    return false;
  }
  return true;
}
