#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/element.h"
#include "model/tree_walk.h"
#include "model/value_sink.h"
#include "support/test_support.h"

using testing_support::numbered;

namespace {

std::vector<std::string> texts(const CNode* node) { return node->getRecentValues(); }

TEST(Tree, RootNameAndNaming) {
  CElement root(nullptr, nullptr, "");
  EXPECT_STREQ(root.getName(), "__root__");
  root.setName(nullptr);
  EXPECT_STREQ(root.getName(), "__root__");
  root.setName("x");
  root.setName("");
  EXPECT_STREQ(root.getName(), "__root__");
  CElement unnamed(nullptr, nullptr, nullptr);
  EXPECT_EQ(unnamed.getName(), nullptr);
  EXPECT_STREQ(root.getValueKindName(), "");
  root.setValueKind(8);
  EXPECT_EQ(root.getValueKindName(), nullptr);
}

TEST(Tree, ChildrenMergeByNameAndEnumerateInSlotOrder) {
  CElement root(nullptr, nullptr, "");
  CElement* a = root.addChild("a");
  CElement* xi = root.addChild("xi");
  EXPECT_EQ(root.findChild("a"), a);
  EXPECT_EQ(root.findChild(""), nullptr);
  EXPECT_EQ(root.getChild(0), xi);  // a and xi share a home slot
  EXPECT_EQ(root.getChild(1), a);
  EXPECT_EQ(root.getChild(2), nullptr);
  EXPECT_EQ(root.getChild(0), xi);  // restarts
  EXPECT_EQ(root.getChild(5), a);   // any non-zero index continues
  EXPECT_NE(a->addChild("b"), xi->addChild("b"));
}

TEST(Tree, AttributesKeepFirstSeenOrderAndPositions) {
  CElement p(nullptr, nullptr, "p");
  p.addAttribute("a", "1", nullptr, 0, 1, 0, 0);
  p.addAttribute("b", "2", nullptr, 0, 1, 0, 0);
  EXPECT_EQ(p.isAttributeAt("b", 0), 0);
  EXPECT_EQ(p.isAttributeAt("a", 1), 0);
  EXPECT_EQ(p.isAttributeAt("c", 4), 1);
  EXPECT_EQ(p.isAttributeAt("", 4), 1);
  p.addAttribute("b", "3", nullptr, 0, 1, 0, 0);
  p.addAttribute("a", "4", nullptr, 0, 1, 0, 0);
  ASSERT_EQ(p.getAttributeCount(), 2);
  EXPECT_STREQ(p.getAttributes().data[0]->getName(), "a");
  EXPECT_EQ(p.getAttributes().data[0]->getCount(), 2);
  EXPECT_EQ(texts(p.getAttributes().data[1]), (std::vector<std::string>{"2", "3"}));
}

// Past a handful of attributes an element searches them through an index;
// every answer must stay what the linear search gives, at every size.
TEST(Tree, ManyAttributesAnswerAsFewDo) {
  for (int32_t count : {1, 8, 9, 10, 300}) {
    CElement p(nullptr, nullptr, "p");
    for (int32_t i = 0; i < count; ++i)
      p.addAttribute(numbered("n", i).c_str(), "v", nullptr, 0, 1, 0, 0);
    // Merging again, in reverse order, adds nothing and counts every one twice.
    for (int32_t i = count - 1; i >= 0; --i)
      p.addAttribute(numbered("n", i).c_str(), "w", nullptr, 0, 1, 0, 0);
    ASSERT_EQ(p.getAttributeCount(), count) << count;
    for (int32_t i = 0; i < count; ++i) {
      const std::string name = numbered("n", i);
      CAttribute* attribute = p.getAttributes().data[i];
      EXPECT_STREQ(attribute->getName(), name.c_str());
      EXPECT_EQ(attribute->getCount(), 2);
      EXPECT_EQ(p.findAttribute(name.c_str()), attribute);
      EXPECT_EQ(p.isAttributeAt(name.c_str(), i), 1);
      EXPECT_EQ(p.isAttributeAt(name.c_str(), i + 1), 0);
    }
    EXPECT_EQ(p.findAttribute("missing"), nullptr);
    EXPECT_EQ(p.findAttribute(""), nullptr);
    EXPECT_EQ(p.findAttribute(nullptr), nullptr);
    EXPECT_EQ(p.isAttributeAt("missing", 0), 1);
    EXPECT_EQ(p.isAttributeAt("", 3), 1);
    EXPECT_EQ(p.isAttributeAt(nullptr, 3), 1);
  }
}

TEST(Tree, EmptyAttributeValuesCountButHoldNoValue) {
  CElement p(nullptr, nullptr, "p");
  p.addAttribute("a", "", nullptr, 0, 1, 0, 0);
  CAttribute* a = p.findAttribute("a");
  EXPECT_EQ(a->getCount(), 1);
  EXPECT_EQ(a->getValueCount(), 0);
  EXPECT_EQ(a->getHasValue(), 0);
  p.addAttribute("a", "x", nullptr, 0, 1, 0, 0);
  p.addAttribute("a", "", nullptr, 0, 1, 0, 0);
  EXPECT_EQ(a->getCount(), 3);
  EXPECT_EQ(a->getValueCount(), 1);
  EXPECT_EQ(texts(a), (std::vector<std::string>{"x"}));
  EXPECT_EQ(a->getHasValue(), 1);
  EXPECT_EQ(a->getParent(), &p);
}

void addValue(CNode& node, const std::string& text) { node.addValue(text.c_str(), text.size()); }

TEST(Tree, RepeatsLookBackFortyValues) {
  CElement e(nullptr, nullptr, "e");
  EXPECT_DOUBLE_EQ(e.getRepeatRatio(), 0.0);
  for (const char* v : {"x", "y", "x"}) addValue(e, v);
  EXPECT_EQ(e.getRepeatCount(), 1);
  EXPECT_EQ(e.getValueCount(), 3);

  CElement same(nullptr, nullptr, "s");
  for (int i = 0; i < 3; ++i) addValue(same, "x");
  EXPECT_DOUBLE_EQ(same.getRepeatRatio(), 2.0 / 3.0);

  // Texts that differ only past a common prefix, or only in length, are not
  // equal; checkRepeatedValue alone counts but records nothing.
  CElement near(nullptr, nullptr, "n");
  for (const char* v : {"ab", "abc", "abd", "a"}) addValue(near, v);
  EXPECT_EQ(near.getRepeatCount(), 0);
  COwnedString abc("abc");
  EXPECT_EQ(near.checkRepeatedValue(&abc), 1);
  EXPECT_EQ(near.getRepeatCount(), 1);
  EXPECT_EQ(near.getValueCount(), 4);
}

// Keeps what the nodes hand it; records a value only when asked to.
class CHeldValues : public CValueSink {
 public:
  void takeValue(CNode& node, const char* text, size_t length) override {
    taken.push_back(text);
    if (recordAtOnce) node.addValue(text, length);
  }
  void countRepeatedValue(const char* text) override { repeated.push_back(text); }
  bool recordAtOnce = false;
  std::vector<std::string> taken;
  std::vector<std::string> repeated;
};

TEST(Tree, NodesHandValuesToTheirSink) {
  CHeldValues sink;
  CElement root(&sink, nullptr, "");
  CElement* child = root.addChild("c");
  child->addAttribute("k", "v", nullptr, 0, 1, 0, 0);
  // Handed on, not recorded: the sink decides when.
  EXPECT_EQ(sink.taken, (std::vector<std::string>{"v"}));
  EXPECT_EQ(child->findAttribute("k")->getValueCount(), 0);
  EXPECT_EQ(child->findAttribute("k")->getValuesTaken(), 1);

  sink.recordAtOnce = true;
  for (const char* v : {"x", "y", "x"}) child->takeValue(v, 1);
  EXPECT_EQ(child->getValueCount(), 3);
  EXPECT_EQ(sink.repeated, (std::vector<std::string>{"x"}));
}

// The window, also once the newest values have wrapped around the ring many
// times: a value equal to the 40th newest repeats, one equal only to the
// 41st newest does not.
TEST(Tree, RepeatWindowHoldsTheFortyNewest) {
  for (int before : {0, 1, 39, 40, 41, 123}) {
    CElement node(nullptr, nullptr, "w");
    for (int i = 0; i < before; ++i) addValue(node, numbered("filler", i));
    for (int i = 0; i < 41; ++i) addValue(node, numbered("v", i));
    // v0 is now the 41st newest, v1 the 40th.
    addValue(node, "v0");
    EXPECT_EQ(node.getRepeatCount(), 0) << before;
    addValue(node, "v2");  // v2 was the 40th newest before this value came
    EXPECT_EQ(node.getRepeatCount(), 1) << before;
    std::vector<std::string> recent = node.getRecentValues();
    ASSERT_EQ(recent.size(), 40u) << before;
    EXPECT_EQ(recent.front(), "v3") << before;
    EXPECT_EQ(recent[37], "v40") << before;
    EXPECT_EQ(recent[38], "v0") << before;
    EXPECT_EQ(recent.back(), "v2") << before;
    EXPECT_EQ(node.getValueCount(), before + 43);
  }
}

// Recent texts short enough to live in their slot and longer ones in a block
// of their own, taking each other's slots as the ring wraps around.
TEST(Tree, RecentTextsOfMixedLengthsWrapAround) {
  CElement node(nullptr, nullptr, "m");
  auto text = [](int i) {
    std::string t = numbered("t", i);
    if (i % 3 == 1) t += std::string(static_cast<size_t>(10 + i % 40), 'x');  // long
    if (i % 3 == 2) t += std::string(static_cast<size_t>(i % 14), 'y');       // about the inline limit
    return t;
  };
  for (int i = 0; i < 137; ++i) addValue(node, text(i));
  EXPECT_EQ(node.getRepeatCount(), 0);
  std::vector<std::string> recent = node.getRecentValues();
  ASSERT_EQ(recent.size(), 40u);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(recent[static_cast<size_t>(k)], text(97 + k)) << k;
  addValue(node, text(96));  // the 41st newest
  EXPECT_EQ(node.getRepeatCount(), 0);
  addValue(node, text(98));  // long, the 40th newest
  addValue(node, text(100));  // long
  addValue(node, text(101));  // short
  EXPECT_EQ(node.getRepeatCount(), 3);
  addValue(node, text(100) + "x");  // longer than the text its slot held
  addValue(node, text(100).substr(0, 20));
  EXPECT_EQ(node.getRepeatCount(), 3);
  recent = node.getRecentValues();
  EXPECT_EQ(recent.back(), text(100).substr(0, 20));
  EXPECT_EQ(recent[38], text(100) + "x");
}

TEST(Tree, CountNodesContainsNameAndDeepTrees) {
  CElement root(nullptr, nullptr, "");
  CElement* doc = root.addChild("doc");
  doc->addAttribute("id", "1", nullptr, 0, 1, 0, 0);
  CElement* item = doc->addChild("item");
  EXPECT_EQ(root.countNodes(), 4);
  item->addAttribute("ref", "2", nullptr, 0, 1, 0, 0);
  CAttribute probe;
  probe.setName("ref");
  EXPECT_EQ(root.containsName(&probe), 1);
  probe.setName("doc");
  EXPECT_EQ(doc->containsName(&probe), 0);  // its own name is not compared
  EXPECT_EQ(root.containsName(&probe), 1);

  // A chain far deeper than the machine stack would allow to recurse over.
  auto* deep = new CElement(nullptr, nullptr, "");
  CElement* at = deep;
  for (int i = 0; i < 200000; ++i) at = at->addChild("n");
  int32_t deepest = 0;
  forEachElement(deep, [&](CElement*, int32_t level) { deepest = std::max(deepest, level); });
  EXPECT_EQ(deepest, 200000);
  EXPECT_EQ(deep->countNodes(), 200001);
  delete deep;
}

TEST(Tree, WalkVisitsElementThenAttributesThenChildren) {
  CElement root(nullptr, nullptr, "");
  CElement* doc = root.addChild("doc");
  doc->addAttribute("z", "1", nullptr, 0, 1, 0, 0);
  doc->addAttribute("y", "1", nullptr, 0, 1, 0, 0);
  doc->addChild("a")->addChild("deep");
  doc->addChild("xi");
  std::vector<std::string> order;
  forEachNode(&root, [&](CNode* node, int32_t level) { order.push_back(std::to_string(level) + node->getName()); });
  EXPECT_EQ(order, (std::vector<std::string>{"0__root__", "1doc", "1z", "1y", "2xi", "2a", "3deep"}));
}

}  // namespace
