// The batch driver: reads the command line and runs one analyser over a
// single input or over every *.xml file of a directory, writing for each
// input the text dump and the HTML report.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "report/batch_index.h"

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
  // process, text dump, report and JSON figures of one input; false when any
  // failed. The input's row of the batch index is added to m_results, its
  // links prefixed with `linkPrefix` (the input's directory seen from the
  // index).
  bool analyseInput(CAppLogic& analyser, const std::string& name, const std::string& linkPrefix = "");
  void runDirectory(CAppLogic& analyser, std::string directory);

  bool m_bAnyFailed = false;
  JsonOutput m_json = JsonOutput::kNone;
  std::vector<CInputResult> m_results;
  bool m_bLeaveLastAnalysis = false;
};
