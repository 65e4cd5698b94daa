/*
 * Turns a directory or a list file into input names appended to the caller's vectors. Each
 * directory is read whole and sorted before its entries are visited, so the result does not depend
 * on the order the file system returns them in. Subdirectories are entered by recursion, with the
 * path below the starting directory carried along. List files are split at a separator, and a
 * relative name from one can be normalised for use below an output directory.
 */
#include "app/input_listing.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "input/input_name.h"

namespace {

// *.xml, also compressed: *.xml.gz, *.xml.bz2, *.xml.xz, *.xml.zst.
bool hasXmlExtension(const std::string& name) {
  // Only the four characters before the compression suffix are compared: for "a.xml.gz" with a
  // suffix of 3, size is 5 and the comparison starts at 1. The length test keeps size - 4 from
  // wrapping around.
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
  // readdir returns null both at the end and on failure; only errno, cleared beforehand, tells the
  // two apart.
  errno = 0;
  while (dirent* entry = readdir(stream)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  // Saved before closedir, which may change errno.
  error = errno;
  closedir(stream);
  std::sort(names.begin(), names.end());
  return error == 0;
}

// Lists directory/below (below "" for the directory itself).
void listBelow(const std::string& directory, const std::string& below, bool recursive,
               std::vector<ListedFile>& inputs, std::vector<ListingProblem>& problems) {
  const std::string here = below.empty() ? directory : joined(directory, below);
  std::vector<std::string> names;
  int error = 0;
  if (!sortedEntries(here, names, error)) {
    problems.push_back({here, std::string("cannot read directory: ") + std::strerror(error)});
    // Names read before the failure are still listed.
    if (names.empty()) return;
  }
  for (const std::string& name : names) {
    const std::string path = joined(here, name);
    const std::string relative = below.empty() ? name : below + "/" + name;
    if (recursive) {
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        listBelow(directory, relative, true, inputs, problems);
        continue;
      }
      // stat follows the link; a dangling one fails here and is still judged by its name.
      if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    }
    if (hasXmlExtension(name)) inputs.push_back({path, relative});
  }
}

}  // namespace

const char kNoXmlFilesMessage[] = "no XML files (*.xml, *.xml.gz, ...)";

void listDirectoryInputs(const std::string& directory, bool recursive, std::vector<ListedFile>& inputs,
                         std::vector<ListingProblem>& problems) {
  listBelow(directory, "", recursive, inputs, problems);
}

std::string mirroredListPath(const std::string& line) {
  if (line.empty() || line.front() == '/' || line == kStandardInputName || isUrlInputName(line)) return "";
  const std::filesystem::path path(line);
  // Checked before normalising, which would fold "a/../b" into "b" and hide the "..".
  for (const std::filesystem::path& segment : path)
    if (segment == "..") return "";
  const std::string shown = path.lexically_normal().string();
  // A line naming a directory ("a/", ".") is no file to mirror.
  if (shown.empty() || shown == "." || shown.back() == '/') return "";
  return shown;
}

bool readInputList(const std::string& listFile, bool nullSeparated, std::vector<std::string>& inputs,
                   std::string& reason) {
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
  const char separator = nullSeparated ? '\0' : '\n';
  while ((length = ::getdelim(&line, &capacity, separator, stream)) >= 0) {
    // The last line may lack a separator. "a.xml" with CR LF goes from length 7 to 6 here and to 5
    // below.
    if (length > 0 && line[length - 1] == separator) --length;
    // A list written on another system ends its lines in CR LF.
    if (!nullSeparated && length > 0 && line[length - 1] == '\r') --length;
    if (length > 0) inputs.emplace_back(line, static_cast<size_t>(length));
    errno = 0;
  }
  // Taken before free and fclose can change errno.
  const int error = std::ferror(stream) ? errno : 0;
  std::free(line);
  if (!standardInput) std::fclose(stream);
  if (error != 0) {
    reason = std::string("cannot read list of inputs: ") + std::strerror(error);
    return false;
  }
  return true;
}
