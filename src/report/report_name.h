// Where an input's HTML report goes.
#pragma once

#include <set>
#include <string>
#include <string_view>

// The report path of an input, beside it. A local name loses its extension
// ("a.b.xml" gives "a.b.stats.html") only in its last path segment and only
// at a dot after that segment's first character ("proj.v2/data" gives
// "proj.v2/data.stats.html", ".hidden" gives ".hidden.stats.html"); then
// ".stats.html" is appended. Standard input ("-") gives "stdin.stats.html".
// A URL's report goes to the working directory, named after the last
// segment of the URL's path (query and fragment dropped, last "." cut) or
// after its host when the path has no segment; characters other than
// letters, digits, ".", "-" and "_" become "_".
std::string reportFileName(std::string_view inputName);

// The same report's path inside outputDirectory (its last segment there);
// reportFileName when outputDirectory is empty.
std::string reportPathFor(std::string_view inputName, const std::string& outputDirectory);

// The report path of an input that keeps its place below outputDirectory:
// outputDirectory/ + the report name of relativePath ("sub/a.xml" gives
// OUT/sub/a.stats.html). reportPathFor when either is empty.
std::string mirroredReportPath(std::string_view inputName, std::string_view relativePath,
                               const std::string& outputDirectory);

// Gives the inputs of one run their report paths, in batch order, so that
// no two write the same file. An input with a relative path (below its -d
// directory, or a list line) keeps it below the output directory
// (mirroredReportPath). Paths are compared with their directory resolved
// ("a.xml" and "./a.xml" collide). An input whose path is taken gets
// NAME-2.stats.html, NAME-3.stats.html, ..., the first not assigned yet.
class CReportPathAssigner {
 public:
  explicit CReportPathAssigner(std::string outputDirectory) : m_szOutputDirectory(std::move(outputDirectory)) {}

  // The next input's report path; renamed is set when it is not the
  // input's own report name because that was taken.
  std::string assign(std::string_view inputName, std::string_view relativePath, bool& renamed);

 private:
  std::string m_szOutputDirectory;
  std::set<std::string> m_taken;  // resolved paths assigned so far
};
