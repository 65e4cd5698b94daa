// Name length histograms of the structure tree and the largest node count,
// and the structure size with reduced names (the naming gain).
#pragma once

#include <cstdint>

#include "model/element.h"
#include "model/grow_array.h"
#include "model/string_list.h"

class NamingStats {
 public:
  // Empty histograms, largest count 0.
  void reset();

  // The post-pass: fills both histograms from the tree below root, takes the
  // largest count of any node, computes the structure size with reduced
  // names (see computeReducedSize) in the same walk, and unmarks every node.
  void computeNaming(CElement* root);

  int64_t getNamingTotalSize() const;
  int32_t getNamingMin() const;
  int32_t getNamingMax() const;
  double getNamingMean() const;
  double getNamingStdDev() const;
  int64_t getNamingCount(int32_t length) const;
  int64_t getNamingBytes(int32_t length) const;
  // Largest count of any node: the pattern's occurrences.
  int64_t getMaxCount() const { return m_nMaxCount; }
  // The structure size with reduced names of the whole tree, once
  // computeNaming ran since the last reset (else false).
  bool getReducedSize(int64_t& size) const {
    size = m_nReducedSize;
    return m_bReducedSizeKnown;
  }

  // Appends a copy of every node name of that length below root, in walk
  // order; the caller owns the copies.
  static void listNamesOfSize(CElement* root, int32_t length, CStringList& list);
  // The structure size with reduced names of the tree below root: each
  // distinct name (of elements and attributes alike) gets one reduced name,
  // the shortest ones going to the names that take the most bytes in the
  // stream (ties in byte order of the names), the k-th of them the k-th
  // name of the scheme (see reducedNameLength); every node is then written
  // with its name's reduced name, as often as it was. One walk and a sort.
  static int64_t computeReducedSize(CElement* root);

 private:
  void addNameCount(int32_t length, int64_t n);
  void addNameBytes(int32_t length, int64_t n);

  // Slot L: summed counts of the nodes whose name is L bytes long.
  CGrowArray<int64_t> m_nameCountHistogram;
  // Slot L: bytes that names of length L take in the stream.
  CGrowArray<int64_t> m_nameBytesHistogram;
  int64_t m_nMaxCount = 0;
  int64_t m_nReducedSize = 0;
  bool m_bReducedSizeKnown = false;
};

// Length of the k-th name (from 0) of the scheme of short names: a letter,
// then letters or digits; 1 for k < 26, 2 for the next 26 x 36, 3 for the
// next 26 x 36^2, and so on.
int32_t reducedNameLength(int64_t k);

// 1 when the element is written with an end tag: some occurrence held text,
// or it has children. Otherwise it is taken to be an empty-element tag.
int hasEndTag(const CElement* element);
