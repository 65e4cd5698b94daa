/*
 * Takes in the texts of a node and keeps the repeat count and value forms in step with them. A
 * value enters through takeValue, which gives it to the owner or, without one, records it
 * directly; recordValue then does the hashing, repeat test and storing.
 */
#include "model/node.h"

#include <algorithm>

#include "model/value_kind.h"
#include "model/value_shape.h"
#include "model/value_sink.h"

CNode::~CNode() = default;

void CNode::assignName(std::optional<std::string>& target, const char* name) {
  if (name == nullptr) return;
  target = name[0] == '\0' ? "__root__" : name;
}

const char* CNode::getValueKindName() const { return valueKindName(m_valueKind); }

int CNode::containsName(const CNode*) { return 0; }

void CNode::clearOwnValues() {
  m_values.clear();
  m_nValuesTaken = 0;
  // Back to the state of a node without values; whether forms are recorded does not change.
  m_valueForms = m_bRecordsForms ? kAllValueForms : 0;
  m_pValueSet.reset();
}

void CNode::clearValues() { clearOwnValues(); }

void CNode::resetCount() { setCount(0); }

void CNode::countRepeat(const char* text) {
  ++m_repeatCount;
  if (m_pOwner != nullptr) m_pOwner->countRepeatedValue(text);
}

int CNode::checkRepeatedValue(const COwnedString* value) {
  if (value == nullptr) return 0;
  const std::string& text = value->str();
  if (!m_values.isRecent(text.data(), text.size(), CNodeValues::hashText(text.data(), text.size()))) return 0;
  countRepeat(text.c_str());
  return 1;
}

void CNode::addValue(const char* text, size_t length) { recordValue(text, length, true); }

uint32_t CNode::recordValue(const char* text, size_t length, bool view) {
  uint32_t hash = CNodeValues::hashText(text, length);
  // Tested before the append, or the value would match itself.
  bool repeated = m_values.isRecent(text, length, hash);
  // Recorded first: when that runs out of memory, nothing was counted.
  m_values.append(text, length, hash, valueKindOf(text, length));
  if (view && m_bRecordsForms) addViewValue(std::string_view(text, length), hash);
  if (repeated) countRepeat(text);
  return hash;
}

void CNode::takeValue(const char* text, size_t length) {
  if (m_pOwner != nullptr)
    m_pOwner->takeValue(*this, text, length);
  else
    addValue(text, length);
  // Counts values handed over, so it can run ahead of the recorded count when the owner records
  // later.
  ++m_nValuesTaken;
}

double CNode::getRepeatRatio() const {
  if (m_values.count() == 0) return 0.0;
  // The same text added three times gives 2 repeats over 3 values, about 0.67.
  return static_cast<double>(m_repeatCount) / static_cast<double>(m_values.count());
}
