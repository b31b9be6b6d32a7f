/*
 * Checks that text holders from CPropertyDataServices expand tabs by display column, and that its
 * resolvers replace a placeholder or hand it back.
 */
#include "propertydata/PropertyDataServices.h"

#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CPropertyDataServices, TextHoldersExpandTabsAroundDoubleByteText)
{
    CPropertyDataServices services;
    std::unique_ptr<kvoTextHolder> holder(services.NewTextHolder("表\tx"_sj));
    holder->ExpandTabs(4);
    // "表" takes two columns, so the TAB pads to column 4 with two spaces.
    EXPECT_EQ(CString(holder->GetAt(-1)), "表  x"_sj);
}

TEST(CPropertyDataServices, PaintersGetTheDisplayFormAndTheirTextBackUnchanged)
{
    CUserInfo info;
    info.Company = "C";
    CLinkFileData link;
    CPropertyDataServices services(&info, &link);
    EXPECT_EQ(services.ResolveUserInfoPlaceholder("%%会社名%%"_sj), "C");
    // The link data is empty here, so TRUE falls back to the default in brackets and, lacking one,
    // to the token itself; FALSE leaves the token whole.
    EXPECT_EQ(services.ResolveLinkPlaceholder("%%A[b]%%", TRUE), "b");
    EXPECT_EQ(services.ResolveLinkPlaceholder("%%A[b]%%", FALSE), "%%A[b]%%");
    EXPECT_EQ(services.ResolveLinkPlaceholder("%%A%%", TRUE), "%%A%%");
}
