// An attribute name met on the start tags of one element path.
#pragma once

#include "model/node.h"

class CElement;

class CAttribute : public CNode {
 public:
  CAttribute() : CNode(0) {}
  ~CAttribute() override = default;

  void setParent(CElement* parent) { m_pParent = parent; }
  CElement* getParent() const { return m_pParent; }

 private:
  CElement* m_pParent = nullptr;
};
