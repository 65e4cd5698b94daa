// Kinds of node values: what a node's texts look like.
#pragma once

enum ValueKind {
  kValueNone = 0,
  kValueNumber = 1,
  kValueFloat = 2,
  kValueDate = 3,
  kValueTime = 4,
  kValueCurrency = 5,
  kValueUrl = 6,
  kValueEmail = 7,
};

// "", "number", "float", "date", "time", "currency", "url", "email" for the
// codes 0 to 7; null for any other code.
const char* valueKindName(int kind);
