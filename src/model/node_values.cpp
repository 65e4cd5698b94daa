#include "model/node_values.h"

#include <algorithm>
#include <cstring>

int CNodeValues::isRecent(const char* text, size_t length, uint32_t hash) const {
  for (const Recent& recent : m_recent)
    if (recent.hash == hash && recent.text.size() == length && std::memcmp(recent.text.data(), text, length) == 0)
      return 1;
  return 0;
}

void CNodeValues::append(const char* text, size_t length, uint32_t hash, int kind) {
  // Nothing changes when an allocation fails.
  const bool newByte = (m_count & 1) == 0;
  if (newByte) m_kinds.push_back(0);
  try {
    if (static_cast<int32_t>(m_recent.size()) < kRecentWindow) {
      if (m_recent.size() == m_recent.capacity())
        m_recent.reserve(std::min<size_t>(kRecentWindow, m_recent.size() < 4 ? 4 : m_recent.size() * 2));
      m_recent.push_back(Recent{hash, std::string(text, length)});
    } else {
      // The slot's text keeps its block when the new text fits in it.
      Recent& slot = m_recent[static_cast<size_t>(m_next)];
      slot.text.assign(text, length);
      slot.hash = hash;
      m_next = m_next + 1 == kRecentWindow ? 0 : m_next + 1;
    }
  } catch (...) {
    if (newByte) m_kinds.pop_back();
    throw;
  }
  m_kinds.back() = static_cast<uint8_t>(m_kinds.back() | ((kind & 0x0F) << ((m_count & 1) * 4)));
  ++m_count;
}

std::vector<std::string> CNodeValues::recentTexts() const {
  std::vector<std::string> texts;
  const size_t held = m_recent.size();
  for (size_t k = 0; k < held; ++k) texts.push_back(m_recent[(static_cast<size_t>(m_next) + k) % held].text);
  return texts;
}

void CNodeValues::clear() {
  m_count = 0;
  m_next = 0;
  std::vector<Recent>().swap(m_recent);
  std::vector<uint8_t>().swap(m_kinds);
}
