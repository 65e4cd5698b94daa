// The plain-text statistical dump of the analyser's last input, handed to
// the log line by line (level 2). With the log switched off nothing is
// composed: on a large structure the dump costs as much as the report.
#pragma once

class CAppLogic;

// Only reads the analysis; returns 1.
int writeStatisticalDump(const CAppLogic& analysis);
