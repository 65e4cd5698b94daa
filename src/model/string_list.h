// Lists of owned text copies, as the analyser hands them to the reports.
#pragma once

#include "model/grow_array.h"
#include "model/owned_string.h"

using CStringList = CGrowArray<COwnedString*>;

// Deletes every string of the list and empties it (high-water mark too).
inline void destroyStringList(CStringList& list) {
  for (COwnedString* text : list) delete text;
  list.clear();
}
