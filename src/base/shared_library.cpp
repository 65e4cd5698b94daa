/*
 * Opens a shared library with dlopen and looks its functions up by name, recording the first
 * failure as text.
 */
#include "base/shared_library.h"

#include <dlfcn.h>

CSharedLibrary::CSharedLibrary(const char* soname) {
  if (soname == nullptr || soname[0] == '\0') {
    m_szFailure = "no library named";
    return;
  }
  // RTLD_LOCAL: its symbols serve only the table, never another library's
  // look-ups.
  m_pHandle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (m_pHandle == nullptr) {
    const char* reason = ::dlerror();
    m_szFailure = reason != nullptr ? reason : std::string(soname) + ": cannot be opened";
    return;
  }
  m_bUsable = true;
}

void* CSharedLibrary::findSymbol(const char* name) {
  if (m_pHandle == nullptr) return nullptr;
  ::dlerror();
  void* address = ::dlsym(m_pHandle, name);
  // Only the first missing name records its message: m_bUsable is false from then on, so later
  // misses leave m_szFailure as it is.
  if (address == nullptr && m_bUsable) {
    const char* reason = ::dlerror();
    m_bUsable = false;
    m_szFailure = reason != nullptr ? reason : std::string("no function ") + name;
  }
  return address;
}
