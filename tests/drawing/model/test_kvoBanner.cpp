// The title banner: a new banner's look, the angle rule, the rectangle handed
// to the library, the painter record under each file version, placeholders,
// and the DC left as found.
#include "TextTestDoubles.h"

#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoLibrary.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Reads four bytes, lowest first, as the records store them: 00 00 81 00 gives 0x810000. The
// caller must make sure that at + 3 is inside the vector.
uint32_t At32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The result starts with the four-byte kind word, which the tests skip before they call Read.
Bytes Written(kvoGraphicObject& o, kvoFileHeader* header = nullptr)
{
    CMemFile f;
    EXPECT_TRUE(o.Write(&f, header));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

Bytes Written(kvoFillDraw& d, kvoFileHeader* header = nullptr)
{
    CMemFile f;
    EXPECT_TRUE(d.Write(&f, header));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// The painter record after its kind word, read into a new painter.
std::unique_ptr<kvo2DBannerDraw> ReadPainter(Bytes bytes, kvoFileHeader* header, ULONGLONG* end = nullptr)
{
    // The file works directly on the vector's memory. bytes is a copy of the caller's data and
    // lives until the function returns, so the file never outlasts its buffer.
    CMemFile f(bytes.data(), UINT(bytes.size()));
    f.Seek(4, CFile::begin);
    auto d = std::make_unique<kvo2DBannerDraw>();
    // A refused record comes back as null, which is what the tests on damaged data look for.
    if (!d->Read(&f, header))
        return nullptr;
    // The final position lets a caller check that the record was read to its last byte, with
    // nothing left over for the next reader to trip on.
    if (end)
        *end = f.GetPosition();
    return d;
}

std::unique_ptr<kvo2DBanner> MakeBanner(RECT frame, const kvoBannerParam* style = nullptr)
{
    return std::make_unique<kvo2DBanner>(&frame, nullptr, style, 0x311);
}

// Text, face, flags, shape, style and colours all differ from those of a new banner, so a field
// dropped by copying or by the record shows up as a default.
kvoBannerParam Styled()
{
    kvoBannerParam s;
    s.ownText = "新築分譲"_sj;
    s.ownFace = "ＭＳ 明朝"_sj;
    s.horizontal = 1;
    s.shadow = 0;
    s.shape = 7;
    s.style = 3;
    s.rect = RECT{5, 6, 7, 8};
    s.SetPenColor(RGB(0, 128, 0));
    s.SetBrushStyle(BS_NULL);
    s.textColor = RGB(1, 2, 3);
    s.shadowColor = RGB(4, 5, 6);
    // Has to come after the strings are assigned, since text and face are expected to refer to the
    // buffers of ownText and ownFace.
    s.SyncPointers();
    return s;
}

} // namespace

TEST(kvo2DBanner, NewBannerIsARedRibbonWithYellowVerticalTitle)
{
    auto b = MakeBanner(RECT{100, 100, 600, 300});
    EXPECT_EQ(b->GetKind(), 0x100003u);
    EXPECT_TRUE(b->IsFreeResize());
    EXPECT_EQ(b->GetLineDraw()->GetStyle(), UINT(PS_NULL));
    EXPECT_EQ(b->GetLineDraw()->GetName(), "なし"_sj);
    ASSERT_NE(b->GetBannerDraw(), nullptr);
    EXPECT_EQ(b->GetBannerDraw()->GetKind(), 0x810000u);
    const kvoBannerParam& s = *b->GetBannerDraw()->GetStyle();
    EXPECT_EQ(s.shape, 12);
    EXPECT_EQ(s.horizontal, 0) << "vertical writing";
    EXPECT_EQ(s.shadow, 1);
    EXPECT_EQ(s.style, 1);
    EXPECT_EQ(s.ownText, "タイトル"_sj);
    EXPECT_EQ(s.ownFace, "ＭＳ Ｐゴシック"_sj);
    // Colours are stored as 0x00BBGGRR, so 0x00FFFF is yellow and 0x0000FF red.
    EXPECT_EQ(s.textColor, 0x00FFFFu);
    EXPECT_EQ(s.shadowColor, 0u);
    EXPECT_EQ(s.GetPenColor(), 0x0000FFu);
    EXPECT_EQ(s.GetBrushColor(), 0x0000FFu);
    EXPECT_FALSE(s.IsPenNull());
    EXPECT_FALSE(s.IsBrushNull());

    // A banner made for reading has no painter yet; Read supplies it from the record.
    kvo2DBanner reader(nullptr);
    EXPECT_EQ(reader.GetKind(), 0x100003u);
    EXPECT_EQ(reader.GetFillDraw(), nullptr);
    EXPECT_EQ(reader.GetLineDraw()->GetStyle(), UINT(PS_NULL));
}

TEST(kvo2DBanner, CopiesOwnTheirStyle)
{
    const kvoBannerParam style = Styled();
    auto b = MakeBanner(RECT{0, 0, 400, 100}, &style);
    std::unique_ptr<kvo2DBanner> copy(static_cast<kvo2DBanner*>(b->Clone()));
    ASSERT_NE(copy->GetBannerDraw(), b->GetBannerDraw());
    // Changing the original after the copy was made shows whether the two still share a style.
    b->GetBannerDraw()->GetStyle()->ownText = "changed";
    b->GetBannerDraw()->GetStyle()->SetPenColor(RGB(9, 9, 9));
    const kvoBannerParam& s = *copy->GetBannerDraw()->GetStyle();
    EXPECT_EQ(s.ownText, "新築分譲"_sj);
    // The copy's text has to go with its own string; if it still followed the original's, it would
    // refer to a buffer that has just been replaced.
    EXPECT_EQ(s.text, s.ownText.GetString());
    EXPECT_EQ(s.GetPenColor(), RGB(0, 128, 0));
    EXPECT_TRUE(s.IsBrushNull());
    EXPECT_EQ(s.textColor, RGB(1, 2, 3));
    EXPECT_EQ(s.shadowColor, RGB(4, 5, 6));
    EXPECT_EQ(copy->GetKind(), 0x100003u);
    EXPECT_TRUE(copy->IsFreeResize());
    EXPECT_FALSE(b->GetBannerDraw()->SetStyle(nullptr));
}

TEST(kvo2DBannerDraw, AngleRuleAndTheRectangleHandedOver)
{
    struct Angle {
        double degrees;
        int rotation;
    };
    // The rotation is in tenths of a degree from 0 up to 3600. The angle is first cut to whole
    // degrees and then brought into one turn: -30 becomes 330 and so 3300, 400 becomes 40 and so
    // 400, 359.9 becomes 359 and so 3590, and -0.5 becomes 0.
    const Angle angles[] = {{0, 0}, {-30, 3300}, {400, 400}, {359.9, 3590}, {-0.5, 0}, {90, 900}};
    for (const Angle& a : angles) {
        SCOPED_TRACE(a.degrees);
        kvoBannerParam s;
        s.SetAngle(a.degrees);
        EXPECT_EQ(s.rotation, a.rotation);
    }

    const RECT bounds{100, 100, 500, 200};
    const RECT h = kvo2DBannerDraw::GetDrawRect(bounds, TRUE);
    EXPECT_EQ(h.left, 100);
    EXPECT_EQ(h.top, 100);
    EXPECT_EQ(h.right, 500);
    EXPECT_EQ(h.bottom, 200);
    // For vertical writing width and height change places about the same centre. Bounds of 400 by
    // 100 about (300,150) become 100 by 400, which gives 250 to 350 across and -50 to 350 down.
    const RECT v = kvo2DBannerDraw::GetDrawRect(bounds, FALSE);
    EXPECT_EQ(v.left, 250);
    EXPECT_EQ(v.top, -50);
    EXPECT_EQ(v.right, 350);
    EXPECT_EQ(v.bottom, 350);

    // Painting applies both to the style.
    TestPropertyData data;
    auto b = MakeBanner(RECT{100, 100, 500, 200});
    b->Rotate(-30);
    PixelCanvas c(600, 400);
    b->OnDraw(&c.dc);
    const kvoBannerParam& s = *b->GetBannerDraw()->GetStyle();
    EXPECT_EQ(s.rotation, 3300);
    EXPECT_EQ(s.rect.left, 250);
    EXPECT_EQ(s.rect.bottom, 350);
    // The style must not keep the device context after painting, as the canvas may be gone by the
    // next use.
    EXPECT_EQ(s.dc, nullptr);
}

TEST(kvo2DBannerDraw, PaintsAndLeavesTheDCAsFound)
{
    TestPropertyData data;
    kvoBannerParam style;
    style.horizontal = 1;
    style.shadow = 0;
    style.shape = 0;
    style.SyncPointers();
    auto b = MakeBanner(RECT{50, 50, 550, 250}, &style);
    PixelCanvas c(600, 300);
    // A text colour unlike the style's makes it visible if painting forgets to put the old one
    // back.
    c.dc.SetTextColor(RGB(0, 0, 255));
    c.dc.SetWindowOrg(0, 0);
    b->OnDraw(&c.dc);
    EXPECT_EQ(c.dc.GetTextColor(), RGB(0, 0, 255));
    EXPECT_EQ(c.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(c.dc.GetWindowOrg(), CPoint(0, 0));
    EXPECT_EQ(c.dc.GetViewportOrg(), CPoint(0, 0));
    const QImage& im = c.Image();
    // This pixel is 10 in from the corner of the bounds. The limits on red and blue leave room for
    // blended edges and still tell red from the white ground.
    const QRgb inside = im.pixel(60, 60);
    EXPECT_GT(qRed(inside), 200);
    EXPECT_LT(qBlue(inside), 60) << "the red shape fills the bounds";
    // The strip stops 5 short of the left bound, so a softened edge does not count as ink outside.
    EXPECT_EQ(c.Ink(0, 0, 45, 300), 0) << "nothing outside the bounds";
}

TEST(kvo2DBannerDraw, PlaceholdersResolvedForDrawingOnly)
{
    TestPropertyData data;
    data.userInfo["%%FAX%%"] = "";
    data.links["PRICE"] = "2500";

    auto empty = MakeBanner(RECT{0, 0, 400, 100});
    empty->GetBannerDraw()->GetStyle()->ownText = "%%FAX%%";
    PixelCanvas c(500, 200);
    empty->OnDraw(&c.dc);
    // An ASSERT, because the next lines index into the recorded calls.
    ASSERT_GE(data.calls.size(), 2u);
    EXPECT_EQ(data.calls[0].text, " ") << "an empty company field is drawn as one space";
    EXPECT_TRUE(data.calls[0].display);
    // The space was for drawing alone; the stored text still holds the placeholder.
    EXPECT_EQ(empty->GetBannerDraw()->GetStyle()->ownText, "%%FAX%%");

    auto linked = MakeBanner(RECT{0, 0, 400, 100});
    linked->GetBannerDraw()->GetStyle()->ownText = "%%PRICE[1800]%%";
    linked->OnDraw(&c.dc);
    const kvoBannerParam& s = *linked->GetBannerDraw()->GetStyle();
    // A linked value behaves differently: the placeholder stays, but the number in its brackets is
    // brought up to date in the stored text, here from 1800 to 2500.
    EXPECT_EQ(s.ownText, "%%PRICE[2500]%%");
    // Storing a new number may move the string's buffer, so text has to be brought into line with
    // it.
    EXPECT_EQ(s.text, s.ownText.GetString());
}

TEST(kvo2DBannerDraw, RecordByVersion)
{
    const kvoBannerParam style = Styled();
    kvo2DBannerDraw d(&style);
    struct Case {
        int version;
        bool textColour, shadowColour;
    };
    // The text colour is written from version 91000 and the shadow colour from 91530; 91529 tests
    // the last version before that step.
    const Case cases[] = {{90000, false, false}, {91000, true, false}, {91529, true, false}, {91530, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        kvoFileHeader header;
        header.SetVersion(c.version);
        const Bytes bytes = Written(d, &header);
        const int n = style.ownText.GetLength(), m = style.ownFace.GetLength();
        // The fixed part is the kind word, 56 bytes of fields, a 16-byte pen and a 12-byte brush,
        // 88 in all. After it come the two strings, each as a length, its bytes and a terminator,
        // and then the colours the version allows.
        const size_t strings = 4 + 56 + 16 + 12;
        ASSERT_EQ(bytes.size(), strings + 4 + size_t(n) + 1 + 4 + size_t(m) + 1 + (c.textColour ? 4 : 0) +
                                    (c.shadowColour ? 4 : 0));
        EXPECT_EQ(At32(bytes, 0), 0x810000u);
        EXPECT_EQ(At32(bytes, 4 + 4 * 4), 7u) << "shape";
        EXPECT_EQ(At32(bytes, 4 + 56), UINT(PS_SOLID)) << "pen style";
        EXPECT_EQ(At32(bytes, 4 + 56 + 12), RGB(0, 128, 0)) << "pen colour";
        EXPECT_EQ(At32(bytes, 4 + 56 + 16), UINT(BS_NULL)) << "brush style";
        EXPECT_EQ(At32(bytes, strings), uint32_t(n));
        EXPECT_EQ(bytes[strings + 4 + size_t(n)], 0) << "the text carries its terminator";

        ULONGLONG end = 0;
        auto back = ReadPainter(bytes, &header, &end);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(end, bytes.size());
        const kvoBannerParam& s = *back->GetStyle();
        // A colour the version does not store falls back to a new banner's value, yellow for the
        // text and black for the shadow.
        EXPECT_EQ(s.textColor, c.textColour ? RGB(1, 2, 3) : 0x00FFFFu);
        EXPECT_EQ(s.shadowColor, c.shadowColour ? RGB(4, 5, 6) : 0u);
        EXPECT_EQ(s.ownText, "新築分譲"_sj);
        EXPECT_EQ(s.ownFace, "ＭＳ 明朝"_sj);
        EXPECT_EQ(s.text, s.ownText.GetString());
        EXPECT_EQ(s.face, s.ownFace.GetString());
        EXPECT_EQ(s.shape, 7);
        EXPECT_EQ(s.horizontal, 1);
        EXPECT_EQ(s.shadow, 0);
        EXPECT_EQ(s.style, 3);
        EXPECT_EQ(s.GetPenColor(), RGB(0, 128, 0));
        EXPECT_TRUE(s.IsBrushNull());
        EXPECT_EQ(Written(*back, &header), bytes) << "byte for byte";
    }
}

TEST(kvo2DBannerDraw, EmptyStringsAndDamagedRecords)
{
    kvoBannerParam style;
    style.ownText.Empty();
    style.ownFace.Empty();
    kvo2DBannerDraw d(&style);
    const Bytes empty = Written(d);
    // Together 104 bytes: the fixed 88, two zero lengths and both colours. Writing without a
    // header thus includes the two colours.
    EXPECT_EQ(empty.size(), 4u + 56 + 16 + 12 + 4 + 4 + 4 + 4) << "no terminator without a string";
    auto back = ReadPainter(empty, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetStyle()->ownText.IsEmpty());

    const kvoBannerParam styled = Styled();
    kvo2DBannerDraw full(&styled);
    const Bytes good = Written(full);
    // Cuts start at 4 because ReadPainter skips the kind word. Wherever the record breaks off, in
    // a field, a length, a string or a colour, Read has to fail instead of returning a half-filled
    // style.
    for (size_t cut = 4; cut < good.size(); cut += 5) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ReadPainter(Bytes(good.begin(), good.begin() + long(cut)), nullptr), nullptr);
    }
    Bytes huge = good;
    // This is the highest byte of the text length, which is stored lowest byte first, so the
    // length becomes more than a thousand million. Read must refuse it.
    huge[4 + 56 + 16 + 12 + 3] = 0x40;
    EXPECT_EQ(ReadPainter(huge, nullptr), nullptr) << "a text length beyond the file";
}

TEST(kvo2DBanner, ObjectRecordBringsItsPainterBackThroughTheFillFactory)
{
    std::unique_ptr<kvoFillDraw> made(kvoLibrary::CreateFillDraw(0x810000));
    EXPECT_NE(dynamic_cast<kvo2DBannerDraw*>(made.get()), nullptr);

    const kvoBannerParam style = Styled();
    auto b = MakeBanner(RECT{100, 200, 700, 400}, &style);
    b->Rotate(15);
    const Bytes bytes = Written(*b);
    // The file is opened on a second copy, so bytes stays untouched for the comparison at the end.
    Bytes copy = bytes;
    CMemFile f(copy.data(), UINT(copy.size()));
    f.Seek(4, CFile::begin);
    kvo2DBanner back(nullptr);
    ASSERT_TRUE(back.Read(&f, nullptr));
    EXPECT_EQ(f.GetPosition(), bytes.size());
    ASSERT_NE(back.GetBannerDraw(), nullptr);
    EXPECT_EQ(back.GetBannerDraw()->GetStyle()->ownText, "新築分譲"_sj);
    EXPECT_DOUBLE_EQ(back.GetRotationAngle(), 15.0);
    EXPECT_EQ(back.GetFrameHandleCount(), 8);
    // Writing the banner again must give the same bytes, which also covers fields not checked one
    // by one above.
    EXPECT_EQ(Written(back), bytes);
}

TEST(kvo2DBanner, WrittenUnderTheCurrentVersionCarriesBothColours)
{
    // What a group does for a banner child of an older document.
    const kvoBannerParam style = Styled();
    kvo2DBannerDraw d(&style);
    kvoFileHeader header;
    header.SetVersion(91000);
    // Version 91000 already holds the text colour, so raising the version adds just the four bytes
    // of the shadow colour.
    const size_t older = Written(d, &header).size();
    {
        // The raised version holds for this block alone; the destructor puts 91000 back, so
        // whatever is written next follows the document's own version.
        kvoScopedHeaderVersion current(&header, KVO_VERSION_CURRENT);
        const Bytes bytes = Written(d, &header);
        EXPECT_EQ(bytes.size(), older + 4);
        // The two colours end the record, the text's first and the shadow's last.
        EXPECT_EQ(At32(bytes, bytes.size() - 8), RGB(1, 2, 3));
        EXPECT_EQ(At32(bytes, bytes.size() - 4), RGB(4, 5, 6));
    }
    EXPECT_EQ(header.GetVersion(), 91000);
}
