// The inputs that a -d directory or a --files-from list stands for.
#pragma once

#include <string>
#include <vector>

// A place that could not be read while listing: its path as given and why.
struct ListingProblem {
  std::string path;
  std::string reason;
};

// Appends the entries of directory whose names end in ".xml", ".xml.gz",
// ".xml.bz2", ".xml.xz" or ".xml.zst" (any letter case), in byte order of
// their names, each as directory/name. With recursive, subdirectories are entered at their place in that order
// (depth first) and are not inputs themselves; symbolic links to
// directories are neither entered nor taken. A directory that cannot be
// read is added to problems and the listing goes on.
void listDirectoryInputs(const std::string& directory, bool recursive, std::vector<std::string>& inputs,
                         std::vector<ListingProblem>& problems);

// Appends the lines of listFile ("-": standard input), without their line
// feeds, skipping empty lines. False, with the reason, when it cannot be
// read; the lines read before a read error are kept.
bool readInputList(const std::string& listFile, std::vector<std::string>& inputs, std::string& reason);
