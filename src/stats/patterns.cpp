#include "stats/patterns.h"

#include "analyser/app_logic.h"

void CAppLogic::resetPatterns() {
  m_patterns.m_nPatterns = 0;
  m_naming.m_nMaxCount = 0;
}
