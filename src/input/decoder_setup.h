// What every decoder's create function does: the library loaded, the
// decoder made on its functions and started.
#pragma once

#include <memory>
#include <new>
#include <string>

#include "base/shared_library.h"
#include "input/stream_decoder.h"

// A Decoder (constructed from the library's function table) once
// `start(decoder, outOfMemory)` has set it up: start returns "" when it
// did, or the reason it did not (setting `outOfMemory` when that was for
// want of memory). Null with `reason` when the library cannot be used, the
// decoder cannot be made, or it cannot be started.
template <class Decoder, class Table, class Start>
std::unique_ptr<CStreamDecoder> makeStartedDecoder(const CLoadedTable<Table>& library, Start&& start,
                                                   std::string& reason, bool& outOfMemory) {
  if (!library.isUsable()) {
    reason = library.m_szFailure;
    return nullptr;
  }
  std::unique_ptr<Decoder> decoder(new (std::nothrow) Decoder(library.m_functions));
  if (decoder == nullptr) {
    outOfMemory = true;
    reason = "out of memory";
    return nullptr;
  }
  const std::string failure = start(*decoder, outOfMemory);
  if (outOfMemory) {
    reason = "out of memory";
    return nullptr;
  }
  if (!failure.empty()) {
    reason = failure;
    return nullptr;
  }
  return decoder;
}
