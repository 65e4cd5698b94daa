// Analyses small documents through CAppLogic::process for the statistics
// tests, and finds nodes of the resulting structure tree by path.
#pragma once

#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "analyser/app_logic.h"
#include "base/log.h"
#include "support/test_support.h"

namespace stats_test {

// Writes the document to a temporary file and runs process() on it.
inline int analyse(CAppLogic& logic, const std::string& xml) {
  testing_support::TempDir dir;
  std::string path = dir.write("doc.xml", xml);
  return logic.process(path.c_str());
}

// The element at a slash-separated path of names below the root ("" is the
// root itself), or null.
inline CElement* elementAt(CAppLogic& logic, const std::string& path) {
  CElement* element = logic.getRoot();
  size_t start = 0;
  while (element != nullptr && start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    element = element->findChild(path.substr(start, end - start).c_str());
    start = end + 1;
  }
  return element;
}

// The children of an element in enumeration order.
inline std::vector<CElement*> childrenOf(CElement* element) {
  std::vector<CElement*> children;
  for (int32_t i = 0; i < element->getChildCount(); ++i) children.push_back(element->getChild(i));
  return children;
}

// Collects what the body writes to the log at level 2 and below, in a
// temporary working directory; the log switch and directory are restored.
template <typename Body>
std::string captureLog(Body&& body) {
  testing_support::TempDir dir;
  char saved[4096];
  if (getcwd(saved, sizeof saved) == nullptr) return "";
  if (chdir(dir.path().c_str()) != 0) return "";
  int savedSwitch = g_bLogEnabled;
  closeLogForTests();
  g_bLogEnabled = 1;
  body();
  g_bLogEnabled = savedSwitch;
  closeLogForTests();
  std::string text = testing_support::readFile(dir.path() + "/logfile.log");
  if (chdir(saved) != 0) return "";
  return text;
}

}  // namespace stats_test
