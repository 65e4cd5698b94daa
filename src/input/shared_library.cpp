/*
 * Loads a library and fills in its function pointers, stopping at the first symbol that is
 * missing.
 */
#include "input/shared_library.h"

#include <dlfcn.h>

bool loadLibraryFunctions(const char* soname, std::initializer_list<CLibraryFunction> functions, std::string& reason) {
  // RTLD_NOW makes unresolved symbols fail the load here instead of a later call.
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    reason = why != nullptr ? why : std::string(soname) + ": cannot be loaded";
    return false;
  }
  for (const CLibraryFunction& function : functions) {
    void* address = ::dlsym(library, function.name);
    if (address == nullptr) {
      reason = std::string(soname) + ": no function " + function.name;
      return false;
    }
    // Slots set before a later failure keep their addresses.
    function.assign(function.slot, address);
  }
  return true;
}
