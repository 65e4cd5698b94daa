// A shared library opened while the program runs, for a dependency that only
// some inputs need: the program does not link it, so a run that never needs
// it neither maps it nor pays for loading its own dependencies.
//
// The user of a library declares a table of its functions (a struct of
// function pointers) and one function that fills it, calling bind() for each
// entry. loadFunctionTable() opens the library and fills the table; the
// table is usable only when the library opened and every function was
// found. Keep the result in a function-local static to load it once per
// process, on first use, thread-safely:
//
//   const CLoadedTable<CZipFunctions>& zip() {
//     static const CLoadedTable<CZipFunctions> table =
//         loadFunctionTable<CZipFunctions>("libz.so.1", [](CSharedLibrary& library, CZipFunctions& f) {
//           library.bind(f.inflate, "inflate");
//         });
//     return table;
//   }
//
// A library once opened stays mapped until the process ends: the functions
// of the table, and anything the library set up, stay valid for as long.
#pragma once

#include <string>
#include <utility>

class CSharedLibrary {
 public:
  // Opens the library (a soname looked up as the dynamic linker does, or a
  // path), resolving all its symbols now; on failure getFailure() says why.
  explicit CSharedLibrary(const char* soname);
  // Leaves the library mapped (see above).
  ~CSharedLibrary() = default;
  CSharedLibrary(const CSharedLibrary&) = delete;
  CSharedLibrary& operator=(const CSharedLibrary&) = delete;

  // Sets function to the library's function of that name; when there is no
  // such function (or the library did not open) leaves it null and makes the
  // library failed, with the first reason kept.
  template <class Function>
  void bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(findSymbol(name));
  }

  // True when the library opened and every bind() found its function.
  bool isUsable() const { return m_bUsable; }
  // Why it is not usable (the dynamic linker's message); empty when it is.
  const std::string& getFailure() const { return m_szFailure; }

 private:
  void* findSymbol(const char* name);

  void* m_pHandle = nullptr;
  bool m_bUsable = false;
  std::string m_szFailure;
};

// A table of a library's functions with the outcome of loading them.
template <class Table>
struct CLoadedTable {
  Table m_functions{};
  // The reason the library cannot be used; empty when every function of
  // m_functions is there.
  std::string m_szFailure;

  bool isUsable() const { return m_szFailure.empty(); }
};

// Opens soname and fills a Table through fill(library, table). A table that
// is not complete comes back with every function null.
template <class Table, class Fill>
CLoadedTable<Table> loadFunctionTable(const char* soname, Fill&& fill) {
  CLoadedTable<Table> loaded;
  CSharedLibrary library(soname);
  std::forward<Fill>(fill)(library, loaded.m_functions);
  if (!library.isUsable()) {
    loaded.m_functions = Table{};
    loaded.m_szFailure = library.getFailure();
  }
  return loaded;
}
