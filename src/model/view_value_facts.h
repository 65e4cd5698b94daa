// What the corpus view keeps of a node's values: the forms every value is
// in (ValueForm bits) and its smallest distinct values (CValueSet). A node
// keeps them itself (CNode::addViewValue); an analysis whose values are
// recorded on two threads gathers them apart, in one of these per node,
// and hands them to the node at the end (CNode::takeViewFacts). Both ways
// give the same facts: neither depends on the order the values came in.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "model/value_form.h"
#include "model/value_set.h"

struct CViewValueFacts {
  ValueForms forms = kAllValueForms;
  std::unique_ptr<CValueSet> set;

  // One more value, `hash` being its CNodeValues::hashText, for a node that
  // keeps `keep` values (0: none); the text holds no zero byte.
  void add(std::string_view text, uint32_t hash, uint32_t keep) { addTo(forms, set, text, hash, keep); }

  // The same on a node's own fields.
  static void addTo(ValueForms& forms, std::unique_ptr<CValueSet>& set, std::string_view text, uint32_t hash,
                    uint32_t keep);
  // `other`'s facts join those in `forms` and `set`; `other` is left empty.
  static void join(ValueForms& forms, std::unique_ptr<CValueSet>& set, CViewValueFacts&& other);
};
