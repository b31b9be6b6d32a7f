// The chained registry functions of the settings: a failed step turns the
// rest of the chain into default reads and skipped writes.
#include "AppTestSupport.h"

#include "app/qelSettingsRegistry.h"

namespace {

TEST(SettingsRegistry, ChainStopsAtTheFirstFailure)
{
    FreshDataRoot root;
    HKEY product = nullptr, sub = nullptr;
    LSTATUS error = ERROR_SUCCESS;
    BOOL ok = SettingsCreateKey(HKEY_CURRENT_USER, kProductKey, &product, TRUE, &error);
    ok = SettingsCreateKey(product, "Test", &sub, ok, &error);
    ok = SettingsWriteDouble(sub, "Scale", 1.25, ok, &error);
    ok = SettingsWriteString(sub, "Name", "名前"_sj, ok, &error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(error, ERROR_SUCCESS);
    SettingsCloseKeys({sub, product});

    ok = SettingsOpenKey(HKEY_CURRENT_USER, kProductKey, &product, TRUE);
    ok = SettingsOpenKey(product, "Test", &sub, ok);
    EXPECT_EQ(SettingsReadDouble(sub, "Scale", 9.0, ok), 1.25);
    EXPECT_EQ(SettingsReadDouble(sub, "Name", 9.0, ok), 9.0);   // not a double
    EXPECT_EQ(SettingsReadDword(sub, "Scale", 3, ok), 3u);      // not a DWORD
    EXPECT_EQ(SettingsReadString(sub, "Name", "d", 1023, ok), "名前"_sj);
    EXPECT_EQ(SettingsReadString(sub, "Name", "d", 4, ok), CString("d")); // does not fit
    EXPECT_EQ(SettingsReadString(sub, "Scale", "d", 1023, ok), CString("d"));
    // Reading handles cannot write.
    EXPECT_FALSE(SettingsWriteDword(sub, "x", 1, ok, &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    SettingsCloseKeys({sub, product});

    // A key that is not there: every later step keeps its default and writes nothing.
    ok = SettingsOpenKey(HKEY_CURRENT_USER, kProductKey, &product, TRUE);
    ok = SettingsOpenKey(product, "Missing", &sub, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(SettingsReadDword(sub, "x", 42, ok), 42u);
    EXPECT_EQ(SettingsReadString(sub, "x", "def", 1023, ok), CString("def"));
    EXPECT_FALSE(SettingsWriteDword(sub, "x", 1, ok));
    SettingsCloseKeys({sub, product});
}

} // namespace
