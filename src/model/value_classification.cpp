#include "model/value_classification.h"

#include <algorithm>
#include <cstring>

#include "model/element.h"
#include "model/node.h"
#include "model/tree_walk.h"
#include "model/value_kind.h"

namespace {
// The generator of the runtime library the reports were first made with, so
// that the sampled kinds come out the same.
uint32_t g_randomState = 1;

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

template <typename Allowed>
int everyByte(const char* text, Allowed allowed) {
  if (isEmpty(text)) return 0;
  for (const char* p = text; *p != '\0'; ++p)
    if (!allowed(*p)) return 0;
  return 1;
}

int32_t occurrences(const char* text, char c) {
  int32_t n = 0;
  for (const char* p = text; *p != '\0'; ++p)
    if (*p == c) ++n;
  return n;
}

// Buckets in their tie-breaking order, with the kind each stands for.
constexpr int kBucketKinds[] = {kValueFloat, kValueNumber, kValueDate, kValueCurrency, kValueUrl, kValueEmail};
constexpr int kBucketCount = 6;

int bucketOf(int kind) {
  for (int i = 0; i < kBucketCount; ++i)
    if (kBucketKinds[i] == kind) return i;
  return -1;
}

class CTally {
 public:
  void add(int kind) {
    int bucket = bucketOf(kind);
    if (bucket >= 0) ++m_counts[bucket];
  }
  // The bucket with the highest counter, the first on a tie; 0 when empty.
  int winner() const {
    int best = 0;
    for (int i = 1; i < kBucketCount; ++i)
      if (m_counts[i] > m_counts[best]) best = i;
    return m_counts[best] == 0 ? kValueNone : kBucketKinds[best];
  }

 private:
  int32_t m_counts[kBucketCount] = {};
};
}  // namespace

int isDigitsOrSep(const char* text, char separator) {
  return everyByte(text, [separator](char c) { return isDigit(c) || c == separator; });
}

int isNumberChars(const char* text) {
  return everyByte(text, [](char c) { return isDigit(c) || c == '.' || c == 'e' || c == '-' || c == '+'; });
}

int isIntegerChars(const char* text) {
  return everyByte(text, [](char c) { return isDigit(c) || c == '-' || c == '+'; });
}

int isDateOrTime(const char* text) {
  if (isEmpty(text)) return 0;
  if (occurrences(text, '/') >= 2 && isDigitsOrSep(text, '/')) return 1;
  return occurrences(text, ':') >= 2 && isDigitsOrSep(text, ':') ? 1 : 0;
}

int isCurrencyText(const char* text) {
  if (text == nullptr) return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0x24 || c == 0xA3 || c == 0x80) return 1;
  }
  return 0;
}

int isWebAddress(const char* text) {
  static const char kScheme[] = "http://";
  if (text == nullptr) return 0;
  for (int i = 0; i < 7; ++i) {
    char c = text[i];
    if (c == '\0') return 0;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return 0;
  }
  return 1;
}

int hasAtSign(const char* text) { return text != nullptr && std::strchr(text, '@') != nullptr ? 1 : 0; }

namespace {
// Byte classes for the one-pass kind: a bit is set when the byte belongs to
// the set that the test of the same name accepts.
enum : uint8_t {
  kNumberChar = 1,    // isNumberChars
  kIntegerChar = 2,   // isIntegerChars
  kDigitOrSlash = 4,  // isDigitsOrSep with '/'
  kDigitOrColon = 8,  // isDigitsOrSep with ':'
  kCurrencyByte = 16,
  kAtSign = 32,
};

struct ByteClasses {
  uint8_t bits[256] = {};
  constexpr ByteClasses() {
    for (int c = '0'; c <= '9'; ++c) bits[c] = kNumberChar | kIntegerChar | kDigitOrSlash | kDigitOrColon;
    for (unsigned char c : {'.', 'e'}) bits[c] = kNumberChar;
    for (unsigned char c : {'-', '+'}) bits[c] = kNumberChar | kIntegerChar;
    bits[static_cast<unsigned char>('/')] = kDigitOrSlash;
    bits[static_cast<unsigned char>(':')] = kDigitOrColon;
    bits[0x24] = kCurrencyByte;
    bits[0xA3] = kCurrencyByte;
    bits[0x80] = kCurrencyByte;
    bits[static_cast<unsigned char>('@')] = kAtSign;
  }
};
constexpr ByteClasses kByteClasses;
}  // namespace

int valueKindOf(const char* text, size_t length) {
  if (text == nullptr) return kValueNone;
  const void* end = std::memchr(text, '\0', length);
  if (end != nullptr) length = static_cast<size_t>(static_cast<const char*>(end) - text);
  if (length == 0) return kValueNone;
  // The number and date rules need every byte in their sets: scan while one
  // of them still holds. Most texts leave that at their first letter, and the
  // rest needs only a search for the currency bytes and the at sign.
  constexpr uint8_t kWholeTextRules = kNumberChar | kDigitOrSlash | kDigitOrColon;
  uint8_t all = 0xFF;
  uint8_t any = 0;
  int32_t slashes = 0, colons = 0;
  size_t i = 0;
  for (; i < length && (all & kWholeTextRules); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint8_t bits = kByteClasses.bits[c];
    all &= bits;
    any |= bits;
    slashes += c == '/';
    colons += c == ':';
  }
  if (i == length) {
    if (all & kNumberChar) return (all & kIntegerChar) ? kValueNumber : kValueFloat;
    if ((slashes >= 2 && (all & kDigitOrSlash)) || (colons >= 2 && (all & kDigitOrColon))) return kValueDate;
  }
  const char* rest = text + i;
  size_t restLength = length - i;
  if (restLength < 64) {
    // Short texts: one pass over the table beats four library searches.
    for (size_t k = 0; k < restLength; ++k) any |= kByteClasses.bits[static_cast<unsigned char>(rest[k])];
  } else {
    if (std::memchr(rest, 0x24, restLength) || std::memchr(rest, 0xA3, restLength) ||
        std::memchr(rest, 0x80, restLength))
      any |= kCurrencyByte;
    if (std::memchr(rest, '@', restLength)) any |= kAtSign;
  }
  if (any & kCurrencyByte) return kValueCurrency;
  if (length >= 7 && isWebAddress(text)) return kValueUrl;
  if (any & kAtSign) return kValueEmail;
  return kValueNone;
}

int valueKindOf(const char* text) {
  if (isEmpty(text)) return kValueNone;
  if (isNumberChars(text)) return isIntegerChars(text) ? kValueNumber : kValueFloat;
  if (isDateOrTime(text)) return kValueDate;
  if (isCurrencyText(text)) return kValueCurrency;
  if (isWebAddress(text)) return kValueUrl;
  if (hasAtSign(text)) return kValueEmail;
  return kValueNone;
}

int32_t nextRandom() {
  g_randomState = g_randomState * 214013u + 2531011u;
  return static_cast<int32_t>((g_randomState >> 16) & 0x7FFF);
}

void resetRandomForTests() { g_randomState = 1; }

int32_t sampleIndex(int32_t r, int32_t n) {
  int64_t index = static_cast<int64_t>(r) * n / 32767;
  return index == n ? 0 : static_cast<int32_t>(index);
}

int CNode::classifyFirstValues() const {
  int32_t n = m_values.count();
  if (n == 0) return kValueNone;
  CTally tally;
  for (int32_t i = 0; i < std::min<int32_t>(n, 20); ++i) tally.add(m_values.kindAt(i));
  return tally.winner();
}

int CNode::classifyLastValues() const {
  int32_t n = m_values.count();
  if (n == 0) return kValueNone;
  CTally tally;
  for (int32_t i = n - 1; i >= std::max<int32_t>(0, n - 19); --i) tally.add(m_values.kindAt(i));
  return tally.winner();
}

int CNode::classifySampledValues() const {
  int32_t n = m_values.count();
  if (n == 0) return kValueNone;
  CTally tally;
  for (int draw = 0; draw < 20; ++draw) tally.add(m_values.kindAt(sampleIndex(nextRandom(), n)));
  return tally.winner();
}

void CNode::voteValueKind(int first, int last, int sampled) {
  setValueKind(kValueNone);
  if (first == last)
    setValueKind(first);
  else if (first == sampled)
    setValueKind(first);
  else if (last == sampled)
    setValueKind(last);
}

void classifyValues(CElement* element) {
  forEachNode(element, [](CNode* node, int32_t) {
    int sampled = node->classifySampledValues();
    int last = node->classifyLastValues();
    int first = node->classifyFirstValues();
    node->voteValueKind(first, last, sampled);
  });
}
