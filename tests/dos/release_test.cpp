#include <gtest/gtest.h>
TEST(Release, Placeholder) { GTEST_SKIP(); }
