// A banner inside a group written through the group's own record (object
// files, the clipboard) keeps both of its colours whatever the header says.
#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGroup.h"
#include "platform/io/CMemFile.h"
#include "platform/textdraw/BannerParam.h"

#include <gtest/gtest.h>

TEST(kvoBannerInGroup, WriteCarriesBothColoursUnderAnOldHeader)
{
    const RECT frame{0, 0, 2000, 400};
    kvoBannerParam style;
    style.textColor = RGB(10, 20, 30);
    style.shadowColor = RGB(40, 50, 60);
    auto* banner = new kvo2DBanner(&frame, nullptr, &style, 0x311);
    kvoGroup group(&frame, nullptr, 0x311);
    group.AddChild(banner);

    kvoFileHeader header;
    header.SetVersion(KVO_VERSION_CLIPBOARD);
    CMemFile file;
    ASSERT_TRUE(group.Write(&file, &header));
    EXPECT_EQ(header.GetVersion(), KVO_VERSION_CLIPBOARD) << "the header's version comes back";

    file.Seek(4, CFile::begin);  // past the group's kind word, as a reader has it
    kvoGroup back;
    ASSERT_TRUE(back.Read(&file, &header));
    ASSERT_EQ(back.GetChildCount(), 1);
    auto* read = dynamic_cast<kvo2DBanner*>(back.GetChild(0));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetBannerDraw(), nullptr);
    EXPECT_EQ(read->GetBannerDraw()->GetStyle()->textColor, RGB(10, 20, 30));
    EXPECT_EQ(read->GetBannerDraw()->GetStyle()->shadowColor, RGB(40, 50, 60));
    EXPECT_EQ(file.GetPosition(), file.GetLength()) << "the whole record was read";
}
