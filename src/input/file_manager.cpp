#include "input/file_manager.h"

#include <new>

#include "base/log.h"
#include "input/input_name.h"
#include "input/interrupt.h"
#include "input/local_file_manager.h"
#include "input/stdin_file_manager.h"
#include "input/url_file_manager.h"

thread_local int32_t g_nResourceError = 0;

void setResourceError(int32_t code) { g_nResourceError = code; }
int32_t getResourceError() { return g_nResourceError; }

void CXmlFileManager::pumpMessages() {
  if (interruptRequested()) setCancelled(1);
}

CXmlFileManager* chooseResourceManager(const char* name) {
  CXmlFileManager* manager = nullptr;
  try {
    if (name != nullptr && isUrlInputName(name))
      manager = new CXmlUrlFileManager();
    else if (name != nullptr && name == kStandardInputName)
      manager = new CXmlStdinFileManager();
    else
      manager = new CXmlLocalFileManager();
  } catch (const std::bad_alloc&) {
    manager = nullptr;
  }
  if (manager == nullptr) {
    setResourceError(4000);
    logError(0, "CXmlFileManager::chooseResourceManager", "Out of memory");
  }
  return manager;
}
