#include "propertydata/PropertyDataServices.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CPropertyDataServices, TextHoldersExpandTabsAroundDoubleByteText)
{
    CPropertyDataServices services;
    std::unique_ptr<kvoTextHolder> holder(services.NewTextHolder("表\tx"_sj));
    holder->ExpandTabs(4);
    // "表" takes two columns, so the TAB pads to column 4 with two spaces.
    EXPECT_EQ(CString(holder->GetAt(-1)), "表  x"_sj);
    EXPECT_EQ(services.ResolveLinkPlaceholder("%%A[b]%%", TRUE), "%%A[b]%%");
}
