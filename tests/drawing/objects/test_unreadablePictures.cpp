// A document whose stored picture cannot be unpacked opens without it, names
// it, and a later save writes its record back as it came, so that the
// picture is not lost for good.

#include "ObjectTestSupport.h"

#include "platform/gdi/CDC.h"

#include <algorithm>

using namespace objtest;
using docfiles::Int32At;
using docfiles::WriteContents;

namespace {

// Where the last packed member of the contents starts: the pool's picture
// (the thumbnail comes first).
size_t LastMember(const Bytes& b)
{
    const BYTE magic[3] = {0x1F, 0x8B, 0x08};
    const auto at = std::find_end(b.begin(), b.end(), std::begin(magic), std::end(magic));
    return at == b.end() ? 0 : size_t(at - b.begin());
}

Bytes MemberAt(const Bytes& b, size_t at)
{
    // The record's size word stands two words before its bytes.
    const int32_t size = Int32At(b, at - 8);
    return Bytes(b.begin() + long(at), b.begin() + long(at) + size);
}

} // namespace

TEST(UnreadablePictures, AreNamedOnOpeningAndWrittenBackAsTheyCame)
{
    FactoryScope scope;
    const std::string made = TempPath("picture.kzb");
    const std::string broken = TempPath("picture_broken.kzb");
    const std::string again = TempPath("picture_again.kzb");
    int id = 0;
    {
        kvoDocument doc;
        kvoObjectFactory::GetInstance()->SetDocument(&doc);
        doc.Initialize();
        auto* fill = new kvoImageDraw;
        ASSERT_TRUE(fill->SetImage(MakePicture(8, 6), doc.GetImagePool()));
        id = fill->GetImageId();
        const RECT r{100, 100, 600, 400};
        auto* rect = new kvoRect(&r, &scope.viewport, 0x311);
        rect->SetFillDraw(fill);
        doc.GetCanvas()->GetPage(0)->AddChild(rect);
        ASSERT_TRUE(doc.OnSaveDocument(made.c_str())) << doc.GetErrorMessage().GetString();
    }
    Bytes contents = ReadContents(made);
    const size_t at = LastMember(contents);
    ASSERT_GT(at, 8u);
    const size_t size = size_t(Int32At(contents, at - 8));
    ASSERT_GT(size, 8u);
    contents[at + size - 6] ^= 0xFF; // the member's checksum no longer matches
    WriteContents(broken, contents);
    const Bytes member = MemberAt(contents, at);

    for (const std::string& path : {broken, again}) {
        SCOPED_TRACE(path);
        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.c_str())) << doc.GetErrorMessage().GetString();
        const CString warning = doc.GetWarningMessage();
        EXPECT_GE(warning.Find(("\n#" + std::to_string(id)).c_str()), 0) << warning.GetString();
        EXPECT_EQ(doc.GetImagePool()->GetImage(id), nullptr);
        // The page still draws, without the picture.
        QImage image(64, 64, QImage::Format_RGB32);
        CDC dc;
        ASSERT_TRUE(dc.CreateForImage(&image));
        doc.GetCanvas()->GetPage(0)->OnDraw(&dc);
        if (path == broken)
            ASSERT_TRUE(doc.OnSaveDocument(again.c_str())) << doc.GetErrorMessage().GetString();
    }
    const Bytes saved = ReadContents(again);
    const size_t savedAt = LastMember(saved);
    ASSERT_GT(savedAt, 8u);
    EXPECT_EQ(MemberAt(saved, savedAt), member);
}
