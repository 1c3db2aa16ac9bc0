// The digest the picture tests compare by, against the published FNV-1a 64 values.
#include "tests/support/fnv1a.h"

#include <gtest/gtest.h>

TEST(Fnv1a64, KnownValues) {
  using testsupport::Fnv1a64;
  EXPECT_EQ(Fnv1a64("", 0), 0xcbf29ce484222325ull);
  EXPECT_EQ(Fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a64("foobar", 6), 0x85944171f73967e8ull);
}
