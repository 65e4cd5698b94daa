/*
 * Names value kinds by table position, so kNames must follow ValueKind's order.
 */
#include "model/value_kind.h"

const char* valueKindName(int kind) {
  static const char* const kNames[] = {"", "number", "float", "date", "time", "currency", "url", "email"};
  return kind >= 0 && kind < 8 ? kNames[kind] : nullptr;
}
