// A function table loaded from a shared library: complete, or empty with
// the reason.
#include <gtest/gtest.h>

#include <string>

#include "base/shared_library.h"

namespace {

struct MathFunctions {
  double (*cosine)(double);
  double (*squareRoot)(double);
};

TEST(SharedLibrary, TableIsCompleteOrEmptyWithTheReason) {
  const struct {
    const char* soname;
    const char* secondFunction;
    const char* failure;  // part of the reason; null when the table is complete
  } cases[] = {
      {"libm.so.6", "sqrt", nullptr},
      {"libquarvel-absent.so.0", "sqrt", "libquarvel-absent.so.0"},
      {"libm.so.6", "quarvel_no_such_function", "quarvel_no_such_function"},
      {"", "sqrt", "no library named"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.soname) + " " + c.secondFunction);
    const auto loaded =
        loadFunctionTable<MathFunctions>(c.soname, [&c](CSharedLibrary& library, MathFunctions& math) {
          library.bind(math.cosine, "cos");
          library.bind(math.squareRoot, c.secondFunction);
        });
    if (c.failure == nullptr) {
      ASSERT_TRUE(loaded.isUsable()) << loaded.m_szFailure;
      EXPECT_EQ(loaded.m_functions.cosine(0.0), 1.0);
      EXPECT_EQ(loaded.m_functions.squareRoot(16.0), 4.0);
      continue;
    }
    EXPECT_FALSE(loaded.isUsable());
    EXPECT_NE(loaded.m_szFailure.find(c.failure), std::string::npos) << loaded.m_szFailure;
    // Not half a table: the functions found are dropped too.
    EXPECT_EQ(loaded.m_functions.cosine, nullptr);
    EXPECT_EQ(loaded.m_functions.squareRoot, nullptr);
  }
}

}  // namespace
