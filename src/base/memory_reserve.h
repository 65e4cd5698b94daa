// Room kept aside for the moment memory runs out. When an allocation fails,
// the reserve goes back to the system before std::bad_alloc is thrown, so
// that the unwinding has memory to work with: some destructors allocate
// (nlohmann-json frees a document's members through a stack on the heap),
// and an allocation failing in a destructor ends the process.
#pragma once

// Sets the reserve aside and installs the new-handler that gives it back and
// throws std::bad_alloc (as a failed allocation does without it). The
// program's entry point calls it once, before any thread starts.
void installMemoryReserve();

// Sets the reserve aside again after it was given back, when the memory is
// there; nothing happens otherwise. Any thread, at any time.
void restoreMemoryReserve();
