// The text object's record: the painter record's layout, byte-exact round
// trips, the colour gated by the file version, no painter, damaged input.
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The low byte goes first whatever the machine's own order: 0x110000 becomes 00 00 11 00.
void Le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// Each byte is widened before the shift so that the top one cannot overflow a signed int. There is
// no bounds check, so four bytes must exist from the given position.
uint32_t At32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The bytes are copied out before the memory file is destroyed. With no header the record includes
// the text colour, as the newest versions do.
Bytes Written(kvoGraphicObject& o, kvoFileHeader* header = nullptr)
{
    CMemFile f;
    EXPECT_TRUE(o.Write(&f, header));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// This writes the painter alone. Since its record closes the object's record, its length tells the
// tests below where the painter begins.
Bytes Written(kvoFillDraw& d, kvoFileHeader* header = nullptr)
{
    CMemFile f;
    EXPECT_TRUE(d.Write(&f, header));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

std::unique_ptr<kvoText> EmptyText()
{
    // An empty frame and a null block give a blank target, so whatever a test finds after reading
    // must come from the record.
    const RECT none{0, 0, 0, 0};
    return std::make_unique<kvoText>(&none, nullptr, nullptr, 0);
}

// The object reader's part: the kind word first, then the object.
BOOL ReadBack(const Bytes& bytes, kvoText& into, kvoFileHeader* header = nullptr, ULONGLONG* end = nullptr)
{
    // The memory file takes a writable buffer, so it works on a copy and leaves the caller's bytes
    // alone.
    Bytes copy = bytes;
    CMemFile f(copy.data(), UINT(copy.size()));
    BYTE kind[4];
    if (f.Read(kind, 4) != 4)
        return FALSE;
    // Read has to start behind the kind word, which is why the four bytes are consumed first. The
    // end position is reported even when reading fails.
    const BOOL ok = into.Read(&f, header);
    if (end)
        *end = f.GetPosition();
    return ok;
}

// Most fields differ from the block's defaults, such as style 3 instead of 1 and underline -1
// instead of 5, so a field lost on the way shows up in the comparison.
std::unique_ptr<kvoText> Sample()
{
    static const CString face = "ＭＳ 明朝"_sj, text = "駅から徒歩5分\r\n2LDK"_sj;
    TextDrawParams p;
    p.face = face;
    p.charWidth = 35;
    p.charHeight = 42;
    p.style = 3;
    p.underline = -1;
    p.alignment = 2;
    p.lineSpacing = 2;
    p.direction = 90;
    p.lineBreak = 1;
    p.rect = RECT{1, 2, 3, 4};
    p.text = text;
    const RECT frame{100, 200, 700, 500};
    auto t = std::make_unique<kvoText>(&frame, nullptr, &p, 0x311);
    t->GetTextDraw()->SetColor(RGB(10, 20, 30));
    t->Rotate(30);
    return t;
}

} // namespace

TEST(kvoTextRecord, PainterRecordLayout)
{
    TextDrawParams p;
    p.face = "AB";
    p.charWidth = 40;
    p.charHeight = 50;
    p.direction = 90;
    p.rect = RECT{-1, 2, 3, 4};
    p.text = "xyz";
    kvoTextDraw d(&p);
    d.SetColor(0x00112233);
    // The block is 17 words, or 68 bytes. The words for dc, face and text are written as 0 because
    // pointers mean nothing in a file and would make the bytes vary from run to run.
    Bytes want;
    Le32(want, 0x110000);
    // dc, face; sizes; style, underline, spacing, alignment, line spacing
    // (the block's defaults); direction, rotation, line break; rect; text.
    for (uint32_t w : {0u, 0u, 40u, 50u, 1u, 5u, 1u, 1u, 1u, 90u, 0u, 0u, uint32_t(-1), 2u, 3u, 4u, 0u})
        Le32(want, w);
    // Each string is its length followed by its bytes, with no terminating zero.
    Le32(want, 2);
    want.push_back('A');
    want.push_back('B');
    Le32(want, 3);
    for (char c : std::string("xyz"))
        want.push_back(BYTE(c));
    // The colour comes last, behind the strings, which is what lets older records simply end
    // without it.
    Le32(want, 0x00112233);
    EXPECT_EQ(Written(d), want);
}

TEST(kvoTextRecord, RoundTripsByteForByte)
{
    auto t = Sample();
    const Bytes first = Written(*t);
    auto back = EmptyText();
    ULONGLONG end = 0;
    ASSERT_TRUE(ReadBack(first, *back, nullptr, &end));
    // Ending exactly at the last byte shows that the reader neither stops short nor reads into
    // what follows.
    EXPECT_EQ(end, first.size());
    EXPECT_EQ(Written(*back), first);

    EXPECT_EQ(back->GetKind(), 0x403u) << "the kind word the object was made with";
    ASSERT_NE(back->GetTextDraw(), nullptr);
    const kvoTextDraw& d = *back->GetTextDraw();
    EXPECT_EQ(d.GetText(), "駅から徒歩5分\r\n2LDK"_sj);
    EXPECT_EQ(back->GetText(), d.GetText());
    EXPECT_EQ(d.GetFaceName(), "ＭＳ 明朝"_sj);
    // The record holds no usable pointers, so the reader has to aim the block at the strings it
    // has just loaded.
    EXPECT_STREQ(d.GetParams()->text, d.GetText().GetString()) << "the block points at the painter's text";
    EXPECT_STREQ(d.GetParams()->face, d.GetFaceName().GetString());
    EXPECT_EQ(d.GetParams()->charHeight, 42);
    EXPECT_EQ(d.GetParams()->underline, -1);
    EXPECT_EQ(d.GetParams()->direction, 90);
    EXPECT_EQ(d.GetColor(), RGB(10, 20, 30));
    EXPECT_DOUBLE_EQ(back->GetRotationAngle(), 30.0);
    EXPECT_EQ(back->GetFrameHandleCount(), 8);
    EXPECT_EQ(back->GetPointTypes(), (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2}));
}

TEST(kvoTextRecord, ColourIsReadOnlyAfterTheColourVersion)
{
    auto t = Sample();
    // The colour is the last four bytes, so cutting them off gives the older form of the record.
    const Bytes withColour = Written(*t);
    // The same record as files up to the colour version hold it: no colour.
    Bytes without(withColour.begin(), withColour.end() - 4);

    struct Case {
        int version;
        const Bytes* bytes;
        COLORREF colour;
    };
    // The limit lies between 91000, still without a colour, and 91001, the first version with one.
    // A missing colour reads as 0.
    const Case cases[] = {
        {90000, &without, 0},
        {91000, &without, 0},
        {91001, &withColour, RGB(10, 20, 30)},
        {91530, &withColour, RGB(10, 20, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        kvoFileHeader header;
        header.SetVersion(c.version);
        Bytes bytes = *c.bytes;
        // A reader that took a colour from an old record would pick up this word, giving a wrong
        // colour and an end position four bytes too far.
        Le32(bytes, 0xA5A5A5A5); // whatever follows the object
        auto back = EmptyText();
        ULONGLONG end = 0;
        ASSERT_TRUE(ReadBack(bytes, *back, &header, &end));
        EXPECT_EQ(end, c.bytes->size()) << "the colour field is read exactly when present";
        ASSERT_NE(back->GetTextDraw(), nullptr);
        EXPECT_EQ(back->GetTextDraw()->GetColor(), c.colour);
        EXPECT_EQ(back->GetTextDraw()->GetText(), "駅から徒歩5分\r\n2LDK"_sj);
    }
}

TEST(kvoTextRecord, ObjectWithoutPainter)
{
    auto t = Sample();
    Bytes bytes = Written(*t);
    // Cut the painter off and mark it absent.
    const Bytes painter = Written(*t->GetTextDraw());
    // The object's record ends with a word telling whether a painter follows, and then the
    // painter. The extra 4 removes that word so that a zero can take its place.
    bytes.resize(bytes.size() - painter.size() - 4);
    Le32(bytes, 0);
    auto back = EmptyText();
    ASSERT_TRUE(ReadBack(bytes, *back));
    EXPECT_EQ(back->GetTextDraw(), nullptr);
    EXPECT_EQ(Written(*back), bytes) << "written with present = 0";
    // Cloning and fitting both have to cope with a missing painter instead of following a null
    // pointer.
    std::unique_ptr<kvoGraphicObject> clone(back->Clone());
    EXPECT_EQ(static_cast<kvoText*>(clone.get())->GetTextDraw(), nullptr);
    EXPECT_EQ(back->AutoSize(TRUE), TRUE) << "nothing to fit, the frame stays";
}

TEST(kvoTextRecord, DamagedRecordsFail)
{
    auto t = Sample();
    const Bytes good = Written(*t);
    // Every cut inside the painter record fails: the object would otherwise
    // come back without the rest of its text.
    const size_t painterAt = good.size() - Written(*t->GetTextDraw()).size();
    // The first cut removes the presence word itself. Steps of 3 then end the data both inside
    // words and between them.
    for (size_t cut = painterAt - 4; cut < good.size(); cut += 3) {
        SCOPED_TRACE(cut);
        auto back = EmptyText();
        EXPECT_FALSE(ReadBack(Bytes(good.begin(), good.begin() + long(cut)), *back));
    }
    // A text length far beyond the file is refused before anything is made.
    Bytes huge = good;
    // The painter's kind word takes 4 bytes and the block 68, so the face length follows. The face
    // varies in size, so its length is needed to find that of the text.
    const size_t faceLengthAt = painterAt + 4 + 68;
    const uint32_t faceLength = At32(huge, faceLengthAt);
    const size_t textLengthAt = faceLengthAt + 4 + faceLength;
    for (int i = 0; i < 4; ++i)
        huge[textLengthAt + size_t(i)] = 0xFF;
    // The length becomes 0x7FFFFFFF, the largest positive 32-bit value, so a test for negative
    // lengths alone would let it through.
    huge[textLengthAt + 3] = 0x7F;
    auto back = EmptyText();
    EXPECT_FALSE(ReadBack(huge, *back));
}
