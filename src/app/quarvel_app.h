// The batch driver: reads the command line and runs one analyser over a
// single input or over every *.xml file of a directory, writing for each
// input the text dump and the HTML report.
#pragma once

#include <string>
#include <vector>

class CAppLogic;

class QuarvelApp {
 public:
  // Runs the whole batch and returns the exit status: 0 when every input was
  // analysed and reported, 1 when any failed, 130 after Ctrl-C.
  int run(const std::vector<std::string>& arguments);
  // For a process that ends right after run(): the last analysis is left
  // for the process's end to free (freeing a large tree node by node takes
  // about as long as writing its report).
  void leaveLastAnalysisToExit() { m_bLeaveLastAnalysis = true; }

 private:
  // process, text dump and report of one input; false when any failed.
  bool analyseInput(CAppLogic& analyser, const std::string& name);
  void runDirectory(CAppLogic& analyser, std::string directory);

  bool m_bAnyFailed = false;
  bool m_bLeaveLastAnalysis = false;
};
