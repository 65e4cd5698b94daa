/*
 * Records a document's elements and attributes by namespace URI and local name while its tags
 * arrive. A start tag first puts its declarations into scope, then resolves its names against them
 * and finds or creates a node below the innermost open one; the end tag restores the outer scope.
 * Counting has two modes: while the scope is fixed, the written nodes' own counts are added in one
 * go at the end, and after a declaration further down, occurrences gather in side slots. The first
 * fault stops the recording. begin() must come first, and finish() before the counts are read.
 */
#include "analyser/expanded_names.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "model/attribute.h"
#include "model/element.h"
#include "model/expanded_name.h"

namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Built by appending: GCC 12 warns wrongly about "literal" + std::string.
std::string quoted(std::string_view name) {
  std::string text = "\"";
  text += name;
  text += '"';
  return text;
}

}  // namespace

void CExpandedNames::begin(bool record) {
  m_bRecording = record;
  m_bScopeFixed = true;
  m_fault.clear();
  m_nodes.clear();
  m_names.clear();
  m_uris.clear();
  m_uriIndex.clear();
  std::vector<IndexSlot>().swap(m_index);  // its storage too: it grows with the largest document
  m_bindings.clear();
  m_open.clear();
  m_context.clear();
  m_mapped.clear();
  m_bOutOfMemory = false;
  if (!record) return;
  try {
    // Interned first so that the empty URI gets index 0, which the rest of the code tests for as
    // "no namespace".
    internUri("");
    m_bindings.push_back({"xml", internUri(kXmlNamespace)});
    // A bottom entry standing for the document's root, which endElement never pops. A size above 1
    // therefore means that an element is open.
    m_open.push_back({-1, m_bindings.size()});
  } catch (const std::bad_alloc&) {
    m_bRecording = false;
    m_bOutOfMemory = true;
  }
}

void CExpandedNames::fail(std::string reason) {
  if (m_fault.empty()) m_fault = std::move(reason);
}

uint32_t CExpandedNames::internUri(std::string_view uri) {
  // The map and the list grow together: a new URI's index is the list's length before it is
  // appended.
  auto [at, added] = m_uriIndex.try_emplace(std::string(uri), static_cast<uint32_t>(m_uris.size()));
  if (added) m_uris.emplace_back(uri);
  return at->second;
}

bool CExpandedNames::resolve(std::string_view prefix, uint32_t& uri) const {
  // Searched from the back, so an inner declaration hides an outer one of the same prefix.
  for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding)
    if (binding->prefix == prefix) {
      uri = binding->uri;
      return true;
    }
  uri = 0;  // unprefixed with no default namespace: no namespace
  return prefix.empty();
}

bool CExpandedNames::splitName(std::string_view name, std::string_view& prefix, std::string_view& local) {
  // "a:b" gives "a" and "b". "a:b:c" is refused because the rest, "b:c", still holds a colon, and
  // ":b" or "a:" because a part is empty.
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    prefix = {};
    local = name;
    return !name.empty();
  }
  prefix = name.substr(0, colon);
  local = name.substr(colon + 1);
  return !prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos;
}

uint32_t CExpandedNames::keyHash(int32_t parent, uint32_t uri, std::string_view local, bool attribute) {
  uint64_t h = std::hash<std::string_view>()(local);
  // Parent and kind share one number, with the kind in the lowest bit: below parent 3 an element
  // gives 6 and an attribute 7. The parent is made unsigned at 32 bits first, so that -1 does not
  // spread into the upper half.
  h ^= (static_cast<uint64_t>(static_cast<uint32_t>(parent)) << 1 | (attribute ? 1 : 0)) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(uri) * 0xC2B2AE3D27D4EB4Full;
  // The upper half is folded in because the table picks its slot from the low bits.
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void CExpandedNames::growIndex() {
  std::vector<IndexSlot> grown(m_index.empty() ? 64 : m_index.size() * 2, IndexSlot{0, -1});
  const size_t mask = grown.size() - 1;
  // The stored hashes are enough to place the entries again. They are known to differ, so no names
  // are compared, just a free slot sought.
  for (const IndexSlot& slot : m_index) {
    if (slot.node < 0) continue;
    size_t at = slot.hash & mask;
    while (grown[at].node >= 0) at = (at + 1) & mask;
    grown[at] = slot;
  }
  m_index = std::move(grown);
}

int32_t CExpandedNames::nodeFor(int32_t parent, uint32_t uri, std::string_view local, std::string_view written,
                                bool attribute) {
  // Grown before the search, so that a free slot always ends the probing and the slot found stays
  // right for the insertion below. With 64 slots, 32 nodes fit and the next call doubles the
  // table.
  if (2 * (m_nodes.size() + 1) > m_index.size()) growIndex();
  const uint32_t hash = keyHash(parent, uri, local, attribute);
  const size_t mask = m_index.size() - 1;
  size_t at = hash & mask;
  for (; m_index[at].node >= 0; at = (at + 1) & mask) {
    if (m_index[at].hash != hash) continue;
    const Node& node = m_nodes[static_cast<size_t>(m_index[at].node)];
    if (node.parent == parent && node.uri == uri && node.attribute == attribute &&
        node.name.substr(localNameAt(node.name)) == local)
      return m_index[at].node;
  }
  const int32_t index = static_cast<int32_t>(m_nodes.size());
  // m_context runs parallel to m_nodes, one entry per index. If the node cannot be added, the
  // entry is taken back so that the two stay equally long.
  m_context.push_back(contextOf(parent, uri));
  Node* added = nullptr;
  try {
    added = &m_nodes.emplace_back();
  } catch (...) {
    m_context.pop_back();
    throw;
  }
  Node& node = *added;
  // In no namespace the expanded name is the local name, which ends the
  // written one.
  if (uri == 0)
    node.name = written.substr(written.size() - local.size());
  else
    node.name = m_names.emplace_back(expandedName(m_uris[uri], local));
  node.parent = parent;
  node.attribute = attribute;
  node.uri = uri;
  m_index[at] = {hash, index};
  return index;
}

CExpandedNames::Written& CExpandedNames::writtenEntry(Node& node, const CNode& written) {
  // The first written node to arrive takes the place inside the node. A different one marks the
  // node as shared and goes to the extra list, which is allocated only then.
  if (node.first.node == &written || node.first.node == nullptr) {
    node.first.node = &written;
    return node.first;
  }
  node.shared = true;
  if (!node.more) node.more = std::make_unique<std::vector<Written>>();
  for (Written& seen : *node.more)
    if (seen.node == &written) return seen;
  return node.more->emplace_back(Written{&written, 0});
}

int32_t CExpandedNames::recordFor(CNode& written, int32_t parent, uint32_t uri, std::string_view local,
                                  bool attribute) {
  CNode::SideSlot& side = written.sideSlot();
  const int32_t index = side.record;
  // The same parent and namespace as last time mean the same node, since the written node's local
  // name and kind do not change. Nothing is looked up or registered then.
  if (index >= 0 && m_context[static_cast<size_t>(index)] == contextOf(parent, uri)) return index;
  // Another context than last time, or the first occurrence.
  if (index >= 0)
    handOver(written);
  else
    m_mapped.push_back(&written);
  const int32_t mapped =
      nodeFor(parent, uri, local, std::string_view(written.getName(), written.getNameLength()), attribute);
  // Registered now, while an allocation may still fail without losing a count; handOver later
  // finds the entry in place.
  writtenEntry(m_nodes[static_cast<size_t>(mapped)], written);
  // Changed only after handOver has run above, because that adds the pending occurrences to
  // whichever node the slot names.
  side.record = mapped;
  // The contexts differed, so these are two different nodes, and neither can claim the written
  // node's facts for itself.
  if (index >= 0) markShared(index, mapped);
  return mapped;
}

void CExpandedNames::countOccurrence(CNode& written) {
  // While the scope is fixed nothing is counted here, as the written node's own count serves.
  // Later the pending count is handed over at its largest value, before one more would wrap it to
  // 0.
  if (!m_bScopeFixed && ++written.sideSlot().pending == UINT32_MAX) handOver(written);
}

void CExpandedNames::handOver(CNode& written) {
  CNode::SideSlot& side = written.sideSlot();
  if (side.pending == 0) return;
  Node& node = m_nodes[static_cast<size_t>(side.record)];
  node.occurrences += side.pending;
  // Registered when the written node came to this record: no allocation.
  writtenEntry(node, written).occurrences += side.pending;
  side.pending = 0;
}

void CExpandedNames::finish() {
  // The two ways exclude each other: once the scope has varied, endFixedScope has already added
  // the written counts, and only the pending ones remain. Clearing the list makes a second call
  // add nothing.
  if (m_bScopeFixed)
    addWrittenCounts();
  else
    for (CNode* written : m_mapped) handOver(*written);
  m_mapped.clear();
}

// "xmlns" and "xmlns:p" pass, "xmlnsp" does not. The sixth byte is read only when the first five
// matched, so a shorter name is not overrun.
bool CExpandedNames::isDeclaration(const char* attribute) {
  // Most names are told apart by their first byte, without their length.
  return attribute[0] == 'x' && std::strncmp(attribute, "xmlns", 5) == 0 &&
         (attribute[5] == '\0' || attribute[5] == ':');
}

// The current occurrence is already counted when this is asked, so a count of 1 is the first
// meeting and has no record yet.
bool CExpandedNames::seen(const CNode& written) const { return m_bScopeFixed && written.getCount() > 1; }

int32_t CExpandedNames::seenRecord(const CNode& written) const { return seen(written) ? written.sideSlot().record : -1; }

void CExpandedNames::addOccurrences(CNode& written, int64_t occurrences) {
  Node& node = m_nodes[static_cast<size_t>(written.sideSlot().record)];
  node.occurrences += occurrences;
  writtenEntry(node, written).occurrences += occurrences;
}

void CExpandedNames::addWrittenCounts() {
  for (CNode* written : m_mapped) addOccurrences(*written, written->getCount());
}

void CExpandedNames::endFixedScope(CElement& element, const char* const* attributes,
                                   const int32_t* attributePositions) {
  m_bScopeFixed = false;
  // From here on occurrences are counted one by one, this tag's too, which
  // its written nodes have already counted.
  addWrittenCounts();
  // An element counted 5 times, this tag included, has just had 5 added; one is taken back, and
  // startElement counts it again wherever it now belongs. A negative record means it is new on
  // this tag and had nothing added.
  if (element.sideSlot().record >= 0) addOccurrences(element, -1);
  const CGrowArray<CAttribute*>& written = element.getAttributes();
  for (size_t i = 0; attributes[2 * i] != nullptr; ++i) {
    const int32_t position = attributePositions[i];
    if (isDeclaration(attributes[2 * i]) || position < 0 || position >= written.size) continue;
    if (written.data[position]->sideSlot().record >= 0) addOccurrences(*written.data[position], -1);
  }
}

void CExpandedNames::startElement(CElement& element, const char* name, const char* const* attributes,
                                  const int32_t* attributePositions) {
  if (!m_bRecording || !m_fault.empty()) return;
  // Remembered before any declaration is pushed, so that the end tag can cut the scope back to
  // this length.
  const size_t outer = m_bindings.size();
  size_t declarations = 0;
  size_t attributeCount = 0;
  // The declarations first: they hold for the element's own names.
  for (size_t i = 0; attributes != nullptr && attributes[2 * i] != nullptr; ++i) {
    ++attributeCount;
    if (!isDeclaration(attributes[2 * i])) continue;
    ++declarations;
    const std::string_view attribute = attributes[2 * i];
    const std::string_view value = attributes[2 * i + 1];
    if (attribute.size() == 5) {
      if (value == kXmlNamespace || value == kXmlnsNamespace)
        return fail("the default namespace is bound to " + quoted(value));
      // An empty value interns to index 0, so it hides an outer default namespace and puts
      // unprefixed elements in none.
      m_bindings.push_back({"", internUri(value)});
      continue;
    }
    const std::string_view prefix = attribute.substr(6);  // after "xmlns:"
    if (prefix.empty() || prefix.find(':') != std::string_view::npos)
      return fail("the name " + quoted(attribute) + " has an empty part or two colons");
    if (value.empty()) return fail("the prefix " + quoted(prefix) + " is declared with an empty namespace name");
    if (prefix == "xmlns") return fail("the prefix \"xmlns\" is declared");
    // The prefix "xml" and its URI must come together or not at all: another prefix bound to that
    // URI fails, and so does "xml" bound to another URI.
    if ((prefix == "xml") != (value == kXmlNamespace) || value == kXmlnsNamespace)
      return fail("the prefix " + quoted(prefix) + " is bound to " + quoted(value));
    m_bindings.push_back({std::string(prefix), internUri(value)});
  }

  // Declarations below the document element end the fixed scope for good.
  if (declarations != 0 && m_open.size() > 1 && m_bScopeFixed)
    endFixedScope(element, attributes, attributePositions);
  std::string_view prefix, local;
  const int32_t parent = m_open.back().node;
  // In a fixed scope a repeated element keeps its node, so its name is neither split nor resolved
  // again.
  int32_t index = seenRecord(element);
  if (index < 0) {
    if (!splitName(name, prefix, local)) return fail("the name " + quoted(name) + " has an empty part or two colons");
    uint32_t uri = 0;
    if (!resolve(prefix, uri)) return fail("the prefix " + quoted(prefix) + " is not declared");
    index = recordFor(element, parent, uri, local, false);
    countOccurrence(element);
  }

  // With one attribute, it cannot occur twice.
  if (attributeCount - declarations == 1 && m_bScopeFixed) {
    // An attribute met before has had its name checked and its node found, so only an empty value
    // is left to count. Leaving the loop falls through to the full treatment below.
    const CGrowArray<CAttribute*>& written = element.getAttributes();
    for (size_t i = 0; attributes[2 * i] != nullptr; ++i) {
      if (isDeclaration(attributes[2 * i])) continue;
      const int32_t position = attributePositions[i];
      if (position < 0 || position >= written.size) break;
      const CAttribute& writtenAttribute = *written.data[position];
      if (!seen(writtenAttribute)) break;  // on the long way below
      // Its side slot (a line of the attribute nothing else reads per
      // occurrence) only for an empty value, which is rare.
      if (attributes[2 * i + 1][0] == '\0') {
        const int32_t mapped = writtenAttribute.sideSlot().record;
        if (mapped < 0) break;
        ++m_nodes[static_cast<size_t>(mapped)].emptyValues;
      }
      m_open.push_back({index, outer});
      return;
    }
  }

  m_prefixed.clear();
  const CGrowArray<CAttribute*>& written = element.getAttributes();
  for (size_t i = 0; attributes != nullptr && attributes[2 * i] != nullptr; ++i) {
    const std::string_view attribute = attributes[2 * i];
    if (isDeclaration(attributes[2 * i])) continue;
    if (!splitName(attribute, prefix, local))
      return fail("the name " + quoted(attribute) + " has an empty part or two colons");
    uint32_t attributeUri = 0;
    if (!prefix.empty()) {
      if (!resolve(prefix, attributeUri)) return fail("the prefix " + quoted(prefix) + " is not declared");
      // Compared by URI, not by prefix: p:a and q:a clash when both prefixes are bound to one URI.
      // An unprefixed name cannot clash with these, because a declared prefix never has index 0.
      for (const auto& [seenUri, seenLocal] : m_prefixed)
        if (seenUri == attributeUri && seenLocal == local)
          return fail("the attribute " + quoted(expandedName(m_uris[attributeUri], local)) + " occurs twice in one tag");
      m_prefixed.emplace_back(attributeUri, local);
    }
    const int32_t position = attributePositions[i];
    // Comes after the name checks, so an attribute without a place among the element's still makes
    // the document fail for a bad name.
    if (position < 0 || position >= written.size) continue;
    CAttribute& writtenAttribute = *written.data[position];
    const int32_t mapped = recordFor(writtenAttribute, index, attributeUri, local, true);
    countOccurrence(writtenAttribute);
    if (attributes[2 * i + 1][0] == '\0') ++m_nodes[static_cast<size_t>(mapped)].emptyValues;
  }
  m_open.push_back({index, outer});
}

void CExpandedNames::endElement(const CElement& element) {
  if (!m_bRecording || !m_fault.empty() || m_open.size() < 2) return;
  const Open top = m_open.back();
  m_open.pop_back();
  // Drops the bindings the element declared, which uncovers any outer ones they hid.
  if (m_bindings.size() != top.bindings) m_bindings.resize(top.bindings);
  if (!element.hasOccurrenceText()) ++m_nodes[static_cast<size_t>(top.node)].emptyValues;
}

void CExpandedNames::markShared(int32_t a, int32_t b) {
  m_nodes[static_cast<size_t>(a)].shared = true;
  m_nodes[static_cast<size_t>(b)].shared = true;
}

std::vector<CExpandedNames::PrefixUse> CExpandedNames::prefixUses() const {
  // An ordered map, so the result comes out sorted by URI index, then by prefix.
  std::map<std::pair<uint32_t, std::string>, int64_t> uses;
  for (const Node& node : m_nodes) {
    if (node.uri == 0) continue;
    node.forEachWritten([&](const Written& written) {
      const char* name = written.node->getName();
      // The prefix is read from the written name, since the node's own name holds the URI instead:
      // "p:a" counts under "p", and a name without a colon under the empty prefix.
      const char* colon = name != nullptr ? std::strchr(name, ':') : nullptr;
      uses[{node.uri, colon != nullptr ? std::string(name, colon) : std::string()}] += written.occurrences;
    });
  }
  std::vector<PrefixUse> out;
  out.reserve(uses.size());
  for (const auto& [key, count] : uses) out.push_back({key.first, key.second, count});
  return out;
}
