/*
 * Keeps the thread's last resource error and builds the manager chain for an input name: a source
 * chosen by the name, wrapped in the decoding layer.
 */
#include "input/file_manager.h"

#include <memory>
#include <new>
#include <utility>

#include "base/log.h"
#include "input/decoding_file_manager.h"
#include "input/input_name.h"
#include "input/interrupt.h"
#include "input/local_file_manager.h"
#include "input/stdin_file_manager.h"
#include "input/url_file_manager.h"

thread_local int32_t g_nResourceError = 0;

void setResourceError(int32_t code) { g_nResourceError = code; }
int32_t getResourceError() { return g_nResourceError; }

void CXmlFileManager::pumpMessages() {
  // Only raises the flag; a request seen once stays in force for this manager.
  if (interruptRequested()) setCancelled(1);
}

CXmlFileManager* chooseResourceManager(const char* name) {
  CXmlFileManager* manager = nullptr;
  try {
    std::unique_ptr<CXmlFileManager> source;
    // A null name falls through to the local file manager.
    if (name != nullptr && isUrlInputName(name))
      source = std::make_unique<CXmlUrlFileManager>();
    else if (name != nullptr && name == kStandardInputName)
      source = std::make_unique<CXmlStdinFileManager>();
    else
      source = std::make_unique<CXmlLocalFileManager>();
    // If this allocation throws, the source is freed by its unique_ptr.
    manager = new CXmlDecodingFileManager(std::move(source));
  } catch (const std::bad_alloc&) {
    manager = nullptr;
  }
  if (manager == nullptr) {
    setResourceError(4000);
    logError(0, "CXmlFileManager::chooseResourceManager", "Out of memory");
  }
  return manager;
}
