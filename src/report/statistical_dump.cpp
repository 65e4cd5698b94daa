#include "analyser/app_logic.h"

int CAppLogic::writeStatisticalDump() { return 0; }
