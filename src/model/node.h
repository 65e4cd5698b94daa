// A node of the merged structure tree: one element path or one attribute
// name on it, with its occurrence count and what the statistics need of the
// texts it carried (their number, their kinds, the newest of them).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/grow_array.h"
#include "model/node_values.h"
#include "model/owned_string.h"
#include "model/value_form.h"
#include "model/value_set.h"
#include "model/view_value_facts.h"

class CValueSink;

class alignas(64) CNode {
 public:
  CNode() = default;
  virtual ~CNode();
  CNode(const CNode&) = delete;
  CNode& operator=(const CNode&) = delete;

  int getType() const { return m_type; }

  // Null: nothing changes; "": the name becomes "__root__"; else a copy.
  void setName(const char* name) { assignName(m_name, name); }
  // The name, or null when never set.
  const char* getName() const { return m_name ? m_name->c_str() : nullptr; }
  // Byte length of the name (0 when none).
  size_t getNameLength() const { return m_name ? m_name->size() : 0; }
  void setDisplayName(const char* name) { assignName(m_displayName, name); }
  const char* getDisplayName() const { return m_displayName ? m_displayName->c_str() : nullptr; }

  void setTag(int tag) { m_tag = tag; }
  int getTag() const { return m_tag; }
  void setValueKind(int kind) { m_valueKind = kind; }
  int getValueKind() const { return m_valueKind; }
  // The name of the value kind, or null for an unknown code.
  const char* getValueKindName() const;

  void incrementCount() { ++m_count; }
  void setCount(int64_t count) { m_count = count; }
  int64_t getCount() const { return m_count; }
  // Stores the flag only while it is still 0: it never goes back to 0.
  void setHasValue(int flag) {
    if (m_hasValue == 0) m_hasValue = flag;
  }
  int getHasValue() const { return m_hasValue; }
  void setMarked(int mark) { m_marked = mark; }
  int isMarked() const { return m_marked; }

  // 1 when an attribute of this element, or any node below it, bears the
  // node's name; always 0 for an attribute.
  virtual int containsName(const CNode* node);

  // Receives one more value (a single-byte text of `length` bytes, followed
  // by a 0 byte): the repeat test against the 40 newest values, and the value
  // is recorded. Empty values are the caller's to skip.
  void addValue(const char* text, size_t length);
  // The same but for what the corpus view keeps (the forms and the kept
  // values): the caller hands the value on to addViewValue, or to a
  // CViewValueFacts whose facts come back through takeViewFacts. Returns
  // the value's CNodeValues::hashText.
  uint32_t addValueOutsideView(const char* text, size_t length) { return recordValue(text, length, false); }
  // The way the tree hands a value over: to the owner, which records it at
  // once or later (see CValueSink); without an owner, addValue at once.
  void takeValue(const char* text, size_t length);
  // Values handed over so far (takeValue), recorded or not yet.
  int64_t getValuesTaken() const { return m_nValuesTaken; }
  // Number of values received.
  int64_t getValueCount() const { return m_values.count(); }
  // The kind code of value `index` in arrival order.
  int getValueKindAt(int64_t index) const { return m_values.kindAt(index); }
  // Adds the number of values of each kind code (by its low three bits).
  void countValueKinds(std::array<int64_t, 8>& counts) const { m_values.countKinds(counts); }
  // The newest values (up to 40), oldest first.
  std::vector<std::string> getRecentValues() const { return m_values.recentTexts(); }
  // The value forms (ValueForm bits) every value received so far is in; all
  // of them while there is none. Only a node made to record them tests its
  // values (recordValueForms, before its first value); any other says none.
  // Such a node also keeps its `keepValues` smallest distinct values (see
  // CValueSet; 0: none).
  ValueForms getValueForms() const { return m_valueForms; }
  void recordValueForms(bool record, uint32_t keepValues = 0) {
    m_bRecordsForms = record;
    m_valueForms = record ? kAllValueForms : 0;
    m_nKeptValues = record ? keepValues : 0;
  }
  bool recordsValueForms() const { return m_bRecordsForms; }
  uint32_t keptValues() const { return m_nKeptValues; }
  // What the corpus view keeps of one value of this node (which records
  // forms): the part of addValue that addValueOutsideView leaves out.
  void addViewValue(std::string_view text, uint32_t hash) {
    CViewValueFacts::addTo(m_valueForms, m_pValueSet, text, hash, m_nKeptValues);
  }
  // Facts gathered apart for this node's values (see CViewValueFacts) join
  // its own.
  void takeViewFacts(CViewValueFacts&& facts) {
    CViewValueFacts::join(m_valueForms, m_pValueSet, std::move(facts));
  }
  // The smallest distinct values received (null before the first, or when
  // none are kept).
  const CValueSet* getValueSet() const { return m_pValueSet.get(); }
  // The same set for a reader that takes its values once nothing else will
  // read them (the corpus builder, after the reports of the input).
  CValueSet* valueSetToTake() const { return m_pValueSet.get(); }

  // Facts the tree builder records beside the counts (its thread writes
  // them). An empty value: an attribute written as "", or an occurrence of
  // an element that carried no text. An altered text: a value whose text
  // differs from the element's character data (blanks between pieces left
  // out, or a text longer than the values keep), so its forms say nothing.
  void markEmptyValue() { m_textFacts |= kEmptyValueSeen; }
  bool hadEmptyValue() const { return (m_textFacts & kEmptyValueSeen) != 0; }
  void markTextAltered() { m_textFacts |= kTextAltered; }
  bool hadTextAltered() const { return (m_textFacts & kTextAltered) != 0; }
  // What the tree builder's side records keep for this node (its thread
  // alone uses it): the index of the record it went to last (-1 until set)
  // and the occurrences not yet handed to that record.
  struct SideSlot {
    int32_t record = -1;
    uint32_t pending = 0;
  };
  SideSlot& sideSlot() { return m_sideSlot; }
  const SideSlot& sideSlot() const { return m_sideSlot; }

  // Forgets every value (an element: of its whole subtree).
  virtual void clearValues();

  // Compares value with the 40 newest values. On a match: counts a repeat,
  // tells the owner (countRepeatedValue), and returns 1. The value is not
  // recorded (addValue does both).
  int checkRepeatedValue(const COwnedString* value);
  // Repeats / values; 0 without values.
  double getRepeatRatio() const;
  int64_t getRepeatCount() const { return m_repeatCount; }

  // Count back to 0 (an element: its whole subtree).
  virtual void resetCount();

  // Value kinds, decided from the first, the last and randomly drawn values.
  int classifyFirstValues() const;
  int classifyLastValues() const;
  int classifySampledValues() const;
  void voteValueKind(int first, int last, int sampled);

  // Where values go; null: nowhere but the node itself. It must outlive
  // the node.
  CValueSink* getOwner() const { return m_pOwner; }
  void setOwner(CValueSink* owner) { m_pOwner = owner; }

 protected:
  explicit CNode(int type) : m_type(type) {}
  // Forgets this node's own values.
  void clearOwnValues();

  // What recording a value touches comes first. While an analysis runs it is
  // written by the thread that records values, and everything after it by
  // the thread that builds the tree: they sit on separate cache lines.
  CNodeValues m_values;
  int64_t m_repeatCount = 0;
  ValueForms m_valueForms = 0;
  bool m_bRecordsForms = false;  // set before the first value, then only read
  uint32_t m_nKeptValues = 0;    // likewise
  std::unique_ptr<CValueSet> m_pValueSet;
  // What every occurrence touches, with the name it is found by: one cache
  // line exactly.
  alignas(64) int64_t m_count = 0;
  int64_t m_nValuesTaken = 0;
  std::optional<std::string> m_name;
  CValueSink* m_pOwner = nullptr;
  int m_hasValue = 0;
  int m_type = 0;
  std::optional<std::string> m_displayName;
  int m_tag = 0;
  int m_valueKind = 0;
  int m_marked = 0;
  uint8_t m_textFacts = 0;
  SideSlot m_sideSlot;

 private:
  static constexpr uint8_t kEmptyValueSeen = 1;
  static constexpr uint8_t kTextAltered = 2;

  static void assignName(std::optional<std::string>& target, const char* name);
  // addValue, with the corpus view's part or without it.
  uint32_t recordValue(const char* text, size_t length, bool view);
  // One more repeat, counted here and by the owner.
  void countRepeat(const char* text);
};
