// Where a node of the structure tree hands its values on. The tree does not
// record a value itself when it receives one: the sink decides whether that
// happens at once or later, elsewhere, as long as each node gets its values
// in the order it handed them over.
#pragma once

#include <cstddef>

class CNode;

class CValueSink {
 public:
  // node received a value of `length` bytes (text[length] is 0; text is
  // only valid during the call): node.addValue(text, length), now or later.
  virtual void takeValue(CNode& node, const char* text, size_t length) = 0;
  // A node found text among its recent values (called from addValue or
  // checkRepeatedValue, wherever those run).
  virtual void countRepeatedValue(const char* text) = 0;

 protected:
  ~CValueSink() = default;
};
