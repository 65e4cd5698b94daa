// What the occurrences of one element path tell beside their count: how many
// there were within each occurrence of the parent, which siblings came
// before it, whether an occurrence carried text, text and children, or more
// children than their order is kept for. The structure tree and the corpus
// facts by expanded name both keep one per element; the thread that builds
// them writes it.
#pragma once

#include <cstdint>
#include <limits>

struct COccurrenceFacts {
  // Children whose position among their parent's children (in creation
  // order) is below this have their order recorded; a later one marks the
  // parent's order as unknown.
  static constexpr int32_t kOrderedChildren = 64;

  // A start tag of the element, inside the current occurrence of `parent`;
  // `parentCount` tells that occurrence from the parent's others (its count
  // of occurrences, which changes from one to the next).
  void open(COccurrenceFacts& parent, int64_t parentCount) {
    if (runParent == parentCount) {
      ++run;
    } else {
      closeRun();
      runParent = parentCount;
      run = 1;
    }
    if (ordinal < kOrderedChildren) {
      const uint64_t bit = uint64_t{1} << ordinal;
      siblingsBefore |= parent.childrenSeen & ~bit;
      parent.childrenSeen |= bit;
    } else {
      parent.flags |= kOrderUnknown;
    }
    parent.flags |= kChildInOccurrence;
    childrenSeen = 0;
    flags &= kLastingFacts;
  }
  // The current occurrence carried text.
  void markText() { flags |= kTextInOccurrence | kHadText; }
  bool textInOccurrence() const { return (flags & kTextInOccurrence) != 0; }
  // The end tag of the current occurrence: true when it carried no text.
  bool close() {
    if ((flags & kTextInOccurrence) == 0) return true;
    if ((flags & kChildInOccurrence) != 0) flags |= kMixed;
    return false;
  }

  // The fewest occurrences within one occurrence of the parent, whose
  // occurrences are `parentOccurrences` (0 when some lacked it).
  int64_t minPerParent(int64_t parentOccurrences) const {
    const int64_t runs = closedRuns + (run > 0 ? 1 : 0);
    if (runs == 0 || runs < parentOccurrences) return 0;
    return run > 0 && run < runMin ? run : runMin;
  }
  int64_t maxPerParent() const { return run > runMax ? run : runMax; }
  bool hadText() const { return (flags & kHadText) != 0; }
  bool hadMixedContent() const { return (flags & kMixed) != 0; }
  bool isChildOrderUnknown() const { return (flags & kOrderUnknown) != 0; }

  void closeRun() {
    if (run == 0) return;
    if (run < runMin) runMin = run;
    if (run > runMax) runMax = run;
    ++closedRuns;
  }

  static constexpr uint8_t kTextInOccurrence = 1;
  static constexpr uint8_t kChildInOccurrence = 2;
  static constexpr uint8_t kHadText = 4;
  static constexpr uint8_t kMixed = 8;
  static constexpr uint8_t kOrderUnknown = 16;
  static constexpr uint8_t kLastingFacts = kHadText | kMixed | kOrderUnknown;

  // Position among the parent's children, in creation order.
  int32_t ordinal = 0;
  // The parent occurrence (the parent's count then) of the current run of
  // start tags, the run's length, the parent occurrences with a closed run,
  // the shortest and longest closed runs.
  int64_t runParent = -1;
  int64_t run = 0;
  int64_t closedRuns = 0;
  int64_t runMin = std::numeric_limits<int64_t>::max();
  int64_t runMax = 0;
  uint64_t childrenSeen = 0;  // positions of the children seen in the current occurrence
  // Bit k: the sibling at position k came before in some occurrence of the
  // parent where both occurred.
  uint64_t siblingsBefore = 0;
  uint8_t flags = 0;
};
