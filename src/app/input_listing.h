// The inputs that a -d directory or a --files-from list stands for.
#pragma once

#include <string>
#include <vector>

// A place that could not be read while listing: its path as given and why.
struct ListingProblem {
  std::string path;
  std::string reason;
};

// A file a directory listing found.
struct ListedFile {
  std::string path;          // directory/relativePath, to open
  std::string relativePath;  // below the directory listed ("sub/a.xml")
};

// What a directory with no matching file says ("quarvel: DIR: " before it).
extern const char kNoXmlFilesMessage[];

// Appends the entries of directory whose names end in ".xml", ".xml.gz",
// ".xml.bz2", ".xml.xz" or ".xml.zst" (any letter case), in byte order of
// their names. With recursive, subdirectories are
// entered at their place in that order (depth first) and are not inputs
// themselves; symbolic links to directories are neither entered nor taken.
// A directory that cannot be read is added to problems and the listing goes
// on.
void listDirectoryInputs(const std::string& directory, bool recursive, std::vector<ListedFile>& inputs,
                         std::vector<ListingProblem>& problems);

// The path a list line keeps below an output directory: the line in its
// lexically normal form when it is a relative local path with no ".."
// segment ("./a//b.xml" gives "a/b.xml"); "" for an absolute path, a URL,
// standard input, a directory ("a/") or a path with a ".." segment (through
// a link, "a/b/.." need not be "a").
std::string mirroredListPath(const std::string& line);

// Appends the lines of listFile ("-": standard input), without their line
// feeds and a carriage return before one, skipping empty lines; with
// `nullSeparated`, the names between NUL bytes instead, as they are. A line
// holding a NUL byte is kept whole: it names no file, and fails as an input.
// False, with the reason, when the list cannot be read; the lines read
// before a read error are kept.
bool readInputList(const std::string& listFile, bool nullSeparated, std::vector<std::string>& inputs,
                   std::string& reason);
