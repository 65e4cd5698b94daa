// The names of one document by namespace, for the corpus view: beside the
// structure tree (whose nodes keep the names as written), the tree builder
// keeps the namespaces in scope (the `xml` prefix predeclared) and records
// one node per path of expanded names (namespace URI and local name; an
// unprefixed attribute is in no namespace), with its occurrences and the
// written nodes they were merged into. Where one written node went to one
// node by expanded name and no other went there (nearly always), the
// written node's facts are that node's; otherwise the node is `shared`. A document that is
// not namespace-well-formed (an undeclared prefix, a name with two colons or
// an empty part, a prefix undeclared by an empty URI, one attribute twice
// by expanded name) records nothing past that point and keeps the reason.
//
// The tree builder's thread writes it while an input runs (startElement,
// endElement); once the analysis finished it is read by whoever reads the
// structure tree, which the written nodes belong to. Their side slots
// (CNode::sideSlot: the node by expanded name they went to last, and, once
// a declaration below the document element made the scope vary, their
// occurrences not yet counted there) are this recorder's.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CAttribute;
class CElement;
class CNode;

class CExpandedNames {
 public:
  // A written node whose occurrences went to a node by expanded name, and
  // how many did (usually one per node; more when one path of written names
  // holds several of expanded names, or the other way round).
  struct Written {
    const CNode* node;
    int64_t occurrences;
  };
  struct Node {
    // The expanded name, as corpus nodes hold it ("{URI}local", or local);
    // it views the written name, or a string the recorder keeps.
    std::string_view name;
    int32_t parent;  // node index; -1 for a document element
    bool attribute;
    uint32_t uri;  // index into uris()
    // A written node of its own went elsewhere too, or another one came
    // here (see `more`).
    bool shared = false;
    int64_t occurrences = 0;
    // Element occurrences without text, or attributes written "".
    int64_t emptyValues = 0;
    // The written nodes: the first one here, any further ones beside it.
    Written first{nullptr, 0};
    std::unique_ptr<std::vector<Written>> more;

    template <typename Visit>
    void forEachWritten(Visit&& visit) const {
      if (first.node != nullptr) visit(first);
      if (more)
        for (const Written& written : *more) visit(written);
    }
  };

  // A new document: forgets the last one. `record` false: the builder
  // records nothing (the calls do nothing).
  void begin(bool record);
  bool recording() const { return m_bRecording; }

  // A start tag: the written element `element` (its occurrence already
  // counted, its attributes merged), its name as written, the attributes
  // (names and values alternating, null-ended) and the position of each
  // among the element's attributes.
  void startElement(CElement& element, const char* name, const char* const* attributes,
                    const int32_t* attributePositions);
  // The end tag of `element`, before its occurrence is closed.
  void endElement(const CElement& element);
  // After the last event: hands the occurrences the written nodes counted
  // to the nodes (see recordFor). nodes() and prefixUses() hold the whole
  // document's figures only after it.
  void finish();

  // After the analysis: the nodes, each after its parent (elements and
  // attributes), the namespace URIs (0 is "", no namespace), and why the
  // document is not namespace-well-formed ("" when it is).
  const std::deque<Node>& nodes() const { return m_nodes; }
  const std::vector<std::string>& uris() const { return m_uris; }
  const std::string& fault() const { return m_fault; }
  // begin() had no memory to start recording: the document gives no facts.
  bool ranOutOfMemory() const { return m_bOutOfMemory; }
  // Written names by namespace and prefix: (uri index, prefix) -> uses.
  struct PrefixUse {
    uint32_t uri;
    std::string prefix;
    int64_t uses;
  };
  std::vector<PrefixUse> prefixUses() const;

 private:
  struct Binding {
    std::string prefix;  // "" for the default namespace
    uint32_t uri;
  };
  struct Open {
    int32_t node;     // -1: the document's root
    size_t bindings;  // m_bindings' size before the element's declarations
  };

  void fail(std::string reason);
  uint32_t internUri(std::string_view uri);
  // The URI bound to `prefix` (with `element`, unprefixed: the default
  // namespace); false when the prefix is not declared.
  bool resolve(std::string_view prefix, uint32_t& uri) const;
  // Splits a written name at its colon; false when it has more than one or
  // an empty part.
  static bool splitName(std::string_view name, std::string_view& prefix, std::string_view& local);
  // The node of that name below `parent`, created when it is new; `written`
  // is the written name (whose buffer outlives the recorder's use of it).
  int32_t nodeFor(int32_t parent, uint32_t uri, std::string_view local, std::string_view written, bool attribute);
  static uint32_t keyHash(int32_t parent, uint32_t uri, std::string_view local, bool attribute);
  void growIndex();
  static uint64_t contextOf(int32_t parent, uint32_t uri) {
    return static_cast<uint64_t>(static_cast<uint32_t>(parent)) << 32 | uri;
  }
  // The node an occurrence of `written` goes to, below `parent` in
  // namespace `uri`. Most go where the written node's last occurrence went:
  // that is decided from its side slot and m_context alone, without reading
  // the node, and the occurrence is counted in the side slot (countOccurrence),
  // handed to the node when the written node goes elsewhere, and at finish().
  int32_t recordFor(CNode& written, int32_t parent, uint32_t uri, std::string_view local, bool attribute);
  // Counts an occurrence in the side slot once the scope is no longer fixed.
  void countOccurrence(CNode& written);
  // While no element below the document element declared a namespace (the
  // scope is fixed), the prefixes mean the same everywhere: every
  // occurrence of a written node goes to the one node its first occurrence
  // went to, so its occurrences are its own count, added at finish() (or
  // when the scope stops being fixed) with nothing to do per occurrence.
  //
  // `written` was met before while the scope is fixed: its count says so,
  // without a read of its side slot.
  bool seen(const CNode& written) const;
  // Its record then, else -1.
  int32_t seenRecord(const CNode& written) const;
  // Adds `occurrences` (negative: takes them back) of `written` to its node.
  void addOccurrences(CNode& written, int64_t occurrences);
  // While the scope was fixed: every occurrence of each written node so far
  // went to its one record, which gets its count.
  void addWrittenCounts();
  // The first declaration below the document element, on the tag of
  // `element`: hands every written node's count over, less this tag's
  // occurrences, which are counted one by one from here.
  void endFixedScope(CElement& element, const char* const* attributes, const int32_t* attributePositions);
  // xmlns or xmlns:prefix.
  static bool isDeclaration(const char* attribute);
  // Adds the occurrences `written` counted to its node.
  void handOver(CNode& written);
  // The entry of `written` among the node's written nodes, made when new.
  static Written& writtenEntry(Node& node, const CNode& written);
  // A written node went to `a`, then to `b`.
  void markShared(int32_t a, int32_t b);

  bool m_bRecording = false;
  bool m_bScopeFixed = true;  // see seen
  bool m_bOutOfMemory = false;  // begin() could not start recording
  std::string m_fault;
  std::deque<Node> m_nodes;  // a deque: nodes never move, and growth copies none
  std::deque<std::string> m_names;  // the expanded names in a namespace
  std::vector<std::string> m_uris;
  std::unordered_map<std::string, uint32_t> m_uriIndex;
  // Node index by parent, namespace, local name and kind: open addressing,
  // a power of two long, at most half full; -1 is free.
  struct IndexSlot {
    uint32_t hash;
    int32_t node;
  };
  std::vector<IndexSlot> m_index;
  // By node index: its parent and namespace (contextOf), dense, so that
  // the test of the common case stays in cache.
  std::vector<uint64_t> m_context;
  // The written nodes that went to a node, whose side slots may hold counts.
  std::vector<CNode*> m_mapped;
  std::vector<Binding> m_bindings;  // the scope: innermost last
  std::vector<Open> m_open;
  std::vector<std::pair<uint32_t, std::string_view>> m_prefixed;  // reused: the tag's prefixed attributes
};
