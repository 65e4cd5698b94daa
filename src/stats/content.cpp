#include "stats/content.h"

#include "analyser/app_logic.h"

void CAppLogic::resetContentStats() {
  ContentStats& c = m_content;
  c.m_nMinContentSize = 2147483647;
  c.m_nMaxContentSize = 0;
  c.m_nContentBytes = 0;
  c.m_nContentValues = 0;
  c.m_nMultiPartValues = 0;
  c.m_dMaxRepeatRatio = 0.0;
  c.m_dRepeatRatioSum = 0.0;
  c.m_dRepeatDeviation = 0.0;
}

void CAppLogic::countRepeatedValue(const COwnedString* value) {
  if (value == nullptr) return;
  const char* text = value->str().c_str();
  StringHashTable<int32_t>& counts = m_content.m_repeatedValueCounts;
  StringHashEntry<int32_t>* entry = counts.lookup(text, -1);
  if (entry == nullptr) entry = counts.lookup(text, -1);
  if (entry == nullptr) return;
  entry->value = entry->value == -1 ? 1 : entry->value + 1;
}
