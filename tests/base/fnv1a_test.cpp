// The digest of files read and pictures rendered, against the published FNV-1a 64 values.
#include "base/fnv1a.h"

#include <gtest/gtest.h>

TEST(Fnv1a64, KnownValues) {
  EXPECT_EQ(Fnv1a64("", 0), 0xcbf29ce484222325ull);
  EXPECT_EQ(Fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a64("foobar", 6), 0x85944171f73967e8ull);
}
