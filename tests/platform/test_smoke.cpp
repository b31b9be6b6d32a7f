/*
 * A minimal check that CString links and counts its bytes.
 */
#include "platform/text/CString.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { EXPECT_EQ(CString("ab").GetLength(), 2); }
