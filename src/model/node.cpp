#include "model/node.h"

#include <algorithm>

#include "analyser/app_logic.h"
#include "model/string_list.h"
#include "model/value_kind.h"

namespace {
constexpr int32_t kRepeatWindow = 40;

}  // namespace

CNode::~CNode() { clearOwnValues(); }

void CNode::assignName(std::optional<std::string>& target, const char* name) {
  if (name == nullptr) return;
  target = name[0] == '\0' ? "__root__" : name;
}

const char* CNode::getValueKindName() const { return valueKindName(m_valueKind); }

int CNode::containsName(const CNode*) { return 0; }

void CNode::clearOwnValues() {
  destroyStringList(m_values);
  destroyStringList(m_repeatedValues);
}

void CNode::clearValues() { clearOwnValues(); }

void CNode::resetCount() { setCount(0); }

int CNode::checkRepeatedValue(const COwnedString* value) {
  int32_t n = m_values.size;
  if (n == 0 || value == nullptr) return 0;
  const std::string& text = value->str();
  int32_t oldest = std::max<int32_t>(0, n - kRepeatWindow);
  for (int32_t i = n - 1; i >= oldest; --i) {
    const COwnedString* earlier = m_values.data[i];
    if (earlier == nullptr || earlier->str() != text) continue;
    ++m_repeatCount;
    m_repeatedValues.append(new COwnedString(text.c_str()));
    if (m_pOwner != nullptr) m_pOwner->countRepeatedValue(value);
    return 1;
  }
  return 0;
}

double CNode::getRepeatRatio() const {
  if (m_values.size == 0) return 0.0;
  return static_cast<double>(m_repeatCount) / m_values.size;
}

const COwnedString* CNode::getMostRepeatedValue() const {
  int32_t best = -1;
  const COwnedString* result = nullptr;
  for (const COwnedString* repeated : m_repeatedValues) {
    int32_t c = 0;
    if (repeated != nullptr) {
      for (const COwnedString* value : m_values)
        if (value != nullptr && value->str() == repeated->str()) ++c;
    }
    if (c > best) {
      best = c;
      result = repeated;
    }
  }
  return result;
}
