#include "report/report_sections.h"

// The sections are not generated yet: each writes nothing, so the report is
// the frame alone with empty tables, an empty dump and empty charts.

void writeGeneralTable(CReportFile&, CAppLogic&) {}
void writePatternDump(CReportFile&, CAppLogic&) {}
void writePatternTable(CReportFile&, CAppLogic&) {}
void writeDepthTable(CReportFile&, CAppLogic&, ChartSeries&) {}
void writeNamingTable(CReportFile&, CAppLogic&, ChartSeries&) {}
void writeAttributeTable(CReportFile&, CAppLogic&) {}
void writeNamespaceTable(CReportFile&, CAppLogic&) {}
void writeContentTable(CReportFile&, CAppLogic&) {}
void writeCorrelationTable(CReportFile&, CAppLogic&) {}
void writeSpacingTable(CReportFile&, CAppLogic&) {}
