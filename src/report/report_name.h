// The file name of an input's HTML report.
#pragma once

#include <string>
#include <string_view>

// The report path of an input. A local name is cut at its last "." (a name
// without one stays whole) and ".stats.html" is appended, so the report lands
// beside its input. A URL's report goes to the working directory, named after
// the last segment of the URL's path (query and fragment dropped, last "."
// cut) or after its host when the path has no segment; characters other than
// letters, digits, ".", "-" and "_" become "_".
std::string reportFileName(std::string_view inputName);
