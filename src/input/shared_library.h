// A shared library opened when it is first needed, so that a run that never
// needs it never maps it, and the table of its functions.
#pragma once

#include <initializer_list>
#include <string>

// One function to look up: its symbol name and where its address goes.
struct CLibraryFunction {
  const char* name;
  void* slot;                                 // the function pointer to set
  void (*assign)(void* slot, void* address);  // sets it, in its own type
};

// The entry for the function `name`, whose address goes into `slot` (typed
// from the library's header, so that a call through it is checked).
template <class Function>
CLibraryFunction libraryFunction(const char* name, Function*& slot) {
  return {name, &slot,
          [](void* target, void* address) { *static_cast<Function**>(target) = reinterpret_cast<Function*>(address); }};
}

// Opens the library `soname` (it stays open for the rest of the process) and
// sets every function of the table. False, with the loader's reason, when
// the library or one of the functions is missing; the table is then not to
// be used. Not thread-safe by itself: call it once per table, from a
// function-local static's initialiser, say.
bool loadLibraryFunctions(const char* soname, std::initializer_list<CLibraryFunction> functions, std::string& reason);
