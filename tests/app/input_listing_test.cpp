#include "app/input_listing.h"

#include <gtest/gtest.h>

#include <string>

// Only a relative local path that stays below its start keeps its place
// below an output directory.
TEST(InputListing, MirroredListPath) {
  const struct {
    const char* line;
    const char* mirrored;
  } cases[] = {
      {"a.xml", "a.xml"},
      {"sub dir/b.xml", "sub dir/b.xml"},
      {"./a//b.xml", "a/b.xml"},
      {"a/./b.xml", "a/b.xml"},
      {"a/b/../c.xml", ""},
      {"../a.xml", ""},
      {"a/../../b.xml", ""},
      {"/data/a.xml", ""},
      {"-", ""},
      {"http://host/a.xml", ""},
      {"a/", ""},
      {".", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(mirroredListPath(c.line), c.mirrored) << c.line;
}
