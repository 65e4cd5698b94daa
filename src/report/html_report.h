// The HTML report of one analysed input: NAME.stats.html (report_name.h).
#pragma once

#include <string>

#include "report/template_store.h"

class CAppLogic;

// Writes the report of the analyser's last input. Returns 1 when the report
// was written whole, 0 otherwise with the reason in `failure`.
//
// The page is written to a temporary file beside the report and moved into
// place only when every write succeeded; on failure an earlier report stays
// as it was and no temporary file remains. A template missing from the store
// ends the page at that point: the shortened page still replaces the report,
// and the result is 0 with the missing id in `failure`.
int writeHtmlReport(const CAppLogic& analyser, const char* inputName, std::string& failure);

// The same with the templates taken from `templates`.
int writeHtmlReport(const CAppLogic& analyser, const char* inputName, const TemplateSource& templates,
                    std::string& failure);

// The same into reportPath, the path the batch assigned to the input
// (inputName only names it in the title line).
int writeHtmlReportTo(const CAppLogic& analyser, const char* inputName, const std::string& reportPath,
                      const TemplateSource& templates, std::string& failure);
