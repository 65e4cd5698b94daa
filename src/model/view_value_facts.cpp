/*
 * Narrows a mask of value forms and fills a set of kept values, created only when first needed,
 * from single values or from another pair of facts.
 */
#include "model/view_value_facts.h"

#include <utility>

void CViewValueFacts::addTo(ValueForms& forms, std::unique_ptr<CValueSet>& set, std::string_view text,
                            uint32_t hash, uint32_t keep) {
  // Once no form is left, later values need no test.
  if (forms != 0) forms &= valueFormsOf(text.data(), text.size());
  if (keep == 0) return;
  if (!set) set = std::make_unique<CValueSet>(keep);
  set->addHashed(text, hash);
}

void CViewValueFacts::join(ValueForms& forms, std::unique_ptr<CValueSet>& set, CViewValueFacts&& other) {
  forms &= other.forms;
  // All forms is the neutral start for the AND above.
  other.forms = kAllValueForms;
  if (!other.set) return;
  if (!set)
    set = std::move(other.set);
  else
    set->take(std::move(*other.set));
  other.set.reset();
}
