#include "stats/naming.h"

#include "analyser/app_logic.h"

void CAppLogic::resetStructureStats() {
  m_naming.m_nameCountHistogram.clear();
  m_naming.m_nameBytesHistogram.clear();
  m_naming.m_nMaxCount = 0;
  m_attributeStats = AttributeStats{};
}
