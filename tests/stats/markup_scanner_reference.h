// The raw markup scanner's rules written plainly over one whole text, tag by
// tag with positions, as the tests' reference for CMarkupScanner, which
// keeps a state from one piece of the stream to the next instead.
#pragma once

#include <cstdint>
#include <string>

namespace scanner_reference {

// One token from `start` of the zero-terminated text t of length n (see
// CMarkupScanner for the rules); returns whether it had a name, and leaves
// in resume the position the next token starts after.
inline bool readToken(const char* t, int64_t n, int64_t start, int64_t& count, int64_t& resume) {
  auto spaces = [&](int64_t& p) {
    int64_t run = 0;
    while (t[p] == ' ') ++p, ++run;
    if (run >= 2) count += run - 1;
  };
  if (start >= n) return false;
  int64_t p = start;
  spaces(p);
  if (p >= n || t[p] == '>') return false;
  const int64_t nameStart = p;
  while (t[p] != ' ' && t[p] != '=' && t[p] != '>' && t[p] != '\0') ++p;
  const bool nameFound = p > nameStart;
  const int64_t nameLast = p - 1;
  if (p >= n || t[p] == '>') {
    resume = p - 1;
    return nameFound;
  }
  if (t[p] == ' ') {
    spaces(p);
    if (p >= n) {
      resume = p - 1;
      return nameFound;
    }
    if (t[p] != '=') {
      resume = nameLast;
      return nameFound;
    }
  }
  ++p;
  spaces(p);
  if (p >= n) {
    resume = p;
    return nameFound;
  }
  if (t[p] == '"' || t[p] == '\'') {
    int64_t q = p + 1;
    while (q < n && t[q] != t[p]) ++q;
    resume = q;
  } else {
    while (t[p] != ' ' && t[p] != '>' && t[p] != '\0') ++p;
    resume = p - 1;
  }
  return nameFound;
}

// The surplus spaces of one zero-terminated text of length n: one tag at a
// time from position 0, each from one past the end of the one before.
inline int64_t countText(const char* t, int64_t n) {
  int64_t total = 0;
  int64_t from = 0;
  while (from < n) {
    int64_t start = from;
    while (start < n && t[start] != '<') ++start;
    if (start >= n - 1) break;
    int64_t resume = start + 1;
    if (t[start + 1] != '!' && t[start + 1] != '?') {
      bool name = readToken(t, n, start + 1, total, resume);
      while (name) name = readToken(t, n, resume + 1, total, resume);
    }
    int64_t end = n;
    for (int64_t q = resume + 1; q < n; ++q)
      if (t[q] == '>') {
        end = q;
        break;
      }
    from = end + 1;
  }
  return total;
}

// A whole stream: each stretch between zero bytes scanned as a text of its
// own.
inline int64_t countStream(const std::string& bytes) {
  int64_t total = 0;
  size_t start = 0;
  for (;;) {
    size_t zero = bytes.find('\0', start);
    std::string text = bytes.substr(start, zero == std::string::npos ? std::string::npos : zero - start);
    total += countText(text.c_str(), static_cast<int64_t>(text.size()));
    if (zero == std::string::npos) return total;
    start = zero + 1;
  }
}

}  // namespace scanner_reference
