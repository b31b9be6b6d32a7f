// Fill records byte by byte, their round trips, and the factory that turns a
// stored kind word back into a painter.
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoTextureDraw.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Spells out the expected records as 32-bit words, low byte first, whatever the byte order of the
// host: 0x30000 becomes the bytes 00 00 03 00. A length in these tests is therefore four times the
// number of words.
Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(BYTE(w >> (8 * i)));
    return b;
}

// The result is a copy, because the memory file and its buffer end with this function. A failed
// write is reported but doesn't stop the test, so the caller then compares whatever bytes had been
// produced.
Bytes WriteFill(kvoFillDraw& fill)
{
    CMemFile f;
    EXPECT_TRUE(fill.Write(&f, nullptr));
    return Bytes(f.GetData(), f.GetData() + f.GetLength());
}

// What a reader does: the kind word, a painter from the factory, its body.
std::unique_ptr<kvoFillDraw> ReadFill(const Bytes& bytes)
{
    // The cast is there for the constructor's parameter type; the bytes are only read here.
    CMemFile in(const_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    BYTE kind[4];
    // Taking the kind word here leaves the position at the body, which is where a painter's Read
    // starts. Tests that call Read directly seek to 4 for the same reason.
    if (in.Read(kind, 4) != 4)
        return nullptr;
    // The reverse of Words: 00 00 04 00 gives 0x40000. The casts come before the shifts so that a
    // top byte of 0x80 or more isn't shifted into the sign bit of an int.
    const DWORD word = DWORD(kind[0]) | DWORD(kind[1]) << 8 | DWORD(kind[2]) << 16 | DWORD(kind[3]) << 24;
    std::unique_ptr<kvoFillDraw> fill(kvoLibrary::CreateFillDraw(word));
    // A kind without a painter and a body that fails to read both end as null, so callers have to
    // test the result before using it.
    if (!fill || !fill->Read(&in, nullptr))
        return nullptr;
    EXPECT_EQ(in.GetPosition(), in.GetLength()) << "the painter reads exactly its record";
    return fill;
}

} // namespace

TEST(kvoFillDrawRecords, BytesAsStored)
{
    kvoBrushDraw green(0x00FF00);
    // The brush body is style, colour, hatch and pattern index, where 0xFFFFFFFF is the index -1
    // for no pattern. The pattern record below has the same four words and two more after them; a
    // gradient has just its type and two colours.
    EXPECT_EQ(WriteFill(green), Words({0x30000, 0, 0x00FF00, 0, 0xFFFFFFFF}));

    kvoPatternDraw pattern;
    EXPECT_EQ(WriteFill(pattern), Words({0x400000, 5, 0, 0, 0xFFFFFFFF, 0, 0xFFFFFF}));

    kvoGradientDraw gradient;
    EXPECT_EQ(WriteFill(gradient), Words({0x40000, 0, 0xFFFFFF, 0xFF0000}));

    kvoGradientDraw diagonal;
    diagonal.SetGradientType(8);
    diagonal.SetColor1(0x123456);
    diagonal.SetColor2(0x654321);
    EXPECT_EQ(WriteFill(diagonal), Words({0x40000, 8, 0x123456, 0x654321}));

    kvoBrushDraw hatched(BS_HATCHED, 0x0000FF, HS_CROSS);
    EXPECT_EQ(WriteFill(hatched), Words({0x30000, BS_HATCHED, 0x0000FF, HS_CROSS, 0xFFFFFFFF}));
    // The index displaces what the constructor set: the style, the colour 0x0000FF and the cross
    // hatch are gone from the record, and 7 takes the place of -1.
    hatched.SetPatternIndex(7);
    EXPECT_EQ(WriteFill(hatched), Words({0x30000, 5, 0, 0, 7})) << "a pattern index makes the brush (5, 0, 0)";
}

// Painters are compared through their records: writing the painter that was read back must give
// the same bytes as the first write.
TEST(kvoFillDrawRecords, EveryKindReadsBackEqual)
{
    kvoBrushDraw hatched(BS_HATCHED, 0x00AA55, HS_DIAGCROSS);
    kvoBrushDraw indexed(0x102030);
    indexed.SetPatternIndex(12);
    // A hatch below zero checks the sign: as a 32-bit word -4 is 0xFFFFFFFC, and whatever the
    // brush writes has to survive the reading.
    kvoBrushDraw negativeHatch(BS_SOLID, 0x010203, -4);
    kvoPatternDraw pattern(nullptr, 3, 0x00FFFF, 0x800000);
    pattern.SetLogBrush(BS_DIBPATTERN, 0, 0);
    kvoPatternDraw defaults;
    kvoGradientDraw gradients[9];
    for (int t = 0; t < 9; ++t) {
        gradients[t].SetGradientType(t);
        // First colours 1 to 9 keep the nine records distinct from one another, apart from their
        // types.
        gradients[t].SetColor1(0x000001u * DWORD(t + 1));
        gradients[t].SetColor2(0xFEDCBA);
    }
    kvoGradientDraw unknownType;
    // A type outside 0 to 8 must still be readable, and must be written again as it was the first
    // time.
    unknownType.SetGradientType(-3);

    // The list borrows painters that live on this test's stack; nothing in it may be deleted.
    std::vector<kvoFillDraw*> fills = {&hatched, &indexed, &negativeHatch, &pattern, &defaults, &unknownType};
    for (auto& g : gradients)
        fills.push_back(&g);
    for (kvoFillDraw* fill : fills) {
        const Bytes written = WriteFill(*fill);
        std::unique_ptr<kvoFillDraw> back = ReadFill(written);
        ASSERT_NE(back, nullptr) << "kind " << std::hex << fill->GetKind();
        EXPECT_EQ(back->GetKind(), fill->GetKind());
        EXPECT_EQ(WriteFill(*back), written) << "kind " << std::hex << fill->GetKind();

        // A clone writes the same record.
        std::unique_ptr<kvoFillDraw> copy(fill->Clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(WriteFill(*copy), written);
    }
}

TEST(kvoFillDrawRecords, DamagedAndUnwritableRecordsFail)
{
    kvoBrushDraw brush(0x112233);
    kvoPatternDraw pattern;
    kvoGradientDraw gradient;
    for (kvoFillDraw* fill : std::initializer_list<kvoFillDraw*>{&brush, &pattern, &gradient}) {
        const Bytes full = WriteFill(*fill);
        // Every cut inside the body fails and leaves the painter as it was.
        for (size_t cut = 4; cut < full.size(); ++cut) {
            std::unique_ptr<kvoFillDraw> fresh(kvoLibrary::CreateFillDraw(fill->GetKind()));
            ASSERT_NE(fresh, nullptr);
            // The brush from the factory is light grey, while the record holds 0x112233, so a Read
            // that stored the colour before failing on a later word would show in the comparison.
            const Bytes before = WriteFill(*fresh);
            CMemFile in(const_cast<BYTE*>(full.data()), UINT(cut));
            in.Seek(4, 0);
            EXPECT_FALSE(fresh->Read(&in, nullptr)) << std::hex << fill->GetKind() << " cut at " << cut;
            EXPECT_EQ(WriteFill(*fresh), before);
        }
        EXPECT_FALSE(fill->Read(nullptr, nullptr));
        EXPECT_FALSE(fill->Write(nullptr, nullptr));
        // A file that cannot grow throws inside Write; the painter reports 0.
        BYTE tiny[6];
        // Six bytes take the kind word and half of the next one, so all three records, at 20, 28
        // and 16 bytes, overrun the buffer.
        CMemFile full6(tiny, sizeof tiny);
        EXPECT_FALSE(fill->Write(&full6, nullptr)) << std::hex << fill->GetKind();
    }
}

// A kind word may carry several painter bits, and the order in which the factory tests them
// decides. 0x420000 holds 0x400000 and 0x20000 and gives a pattern. The painter made reports its
// own kind, not the word passed in: 0x20000 gives a brush whose kind is 0x30000.
TEST(kvoFillDrawFactory, EveryKindWord)
{
    struct Case {
        DWORD kind;
        const char* made; // "pattern", "brush", "gradient", "text", "banner", "texture", "image", "symbol" or nullptr
    };
    const Case cases[] = {
        {0x400000, "pattern"},
        {0x30000, "brush"},
        {0x20000, "brush"},
        {0x40000, "gradient"},
        {0x420000, "pattern"},  // pattern comes first
        {0x60000, "brush"},     // brush before gradient
        {0x0, nullptr},
        {0x10000, nullptr},     // the base makes nothing
        {0x8000000, nullptr},   // no painter bit at all
        {0x200000, "texture"},
        {0x220000, "texture"},  // texture before brush
        {0x90000, "image"},
        {0xC0000, "gradient"},  // gradient before image
        {0x110000, "text"},
        {0x810000, "banner"},
        {0x1010000, "symbol"},
        // A bit above every painter's: no painter rather than one that would
        // read the body as its own.
        {0x2010000, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<kvoFillDraw> fill(kvoLibrary::CreateFillDraw(c.kind));
        if (!c.made) {
            EXPECT_EQ(fill, nullptr) << std::hex << c.kind;
            continue;
        }
        ASSERT_NE(fill, nullptr) << std::hex << c.kind;
        const std::string made = c.made;
        if (made == "pattern") {
            auto* p = dynamic_cast<kvoPatternDraw*>(fill.get());
            ASSERT_NE(p, nullptr) << std::hex << c.kind;
            EXPECT_EQ(p->GetKind(), 0x400000u);
            EXPECT_EQ(p->GetIndex(), -1);
            EXPECT_EQ(p->GetStyle(), 5u);
        } else if (made == "brush") {
            auto* b = dynamic_cast<kvoBrushDraw*>(fill.get());
            ASSERT_NE(b, nullptr) << std::hex << c.kind;
            // If the pattern class derives from the brush, a pattern would pass the cast above
            // too; this one rules it out.
            EXPECT_EQ(dynamic_cast<kvoPatternDraw*>(fill.get()), nullptr);
            EXPECT_EQ(b->GetKind(), 0x30000u);
            EXPECT_EQ(b->GetStyle(), BS_SOLID);
            EXPECT_EQ(b->GetColor(), 0xC0C0C0u) << "light grey";
            EXPECT_EQ(b->GetHatch(), 0);
        } else if (made == "text") {
            ASSERT_NE(dynamic_cast<kvoTextDraw*>(fill.get()), nullptr) << std::hex << c.kind;
            EXPECT_EQ(fill->GetKind(), 0x110000u);
        } else if (made == "texture") {
            auto* t = dynamic_cast<kvoTextureDraw*>(fill.get());
            ASSERT_NE(t, nullptr) << std::hex << c.kind;
            EXPECT_EQ(t->GetKind(), 0x200000u);
            EXPECT_EQ(t->GetIndex(), -1);
        } else if (made == "image") {
            ASSERT_NE(dynamic_cast<kvoImageDraw*>(fill.get()), nullptr) << std::hex << c.kind;
            EXPECT_EQ(fill->GetKind(), 0x90000u);
        } else if (made == "symbol") {
            auto* sd = dynamic_cast<kvoSymbolDraw*>(fill.get());
            ASSERT_NE(sd, nullptr) << std::hex << c.kind;
            EXPECT_EQ(sd->GetKind(), 0x1010000u);
            EXPECT_EQ(sd->GetSymbol(), nullptr);
        } else if (made == "banner") {
            ASSERT_NE(dynamic_cast<kvo2DBannerDraw*>(fill.get()), nullptr) << std::hex << c.kind;
            EXPECT_EQ(fill->GetKind(), 0x810000u);
        } else {
            // Names not matched above end up here, so a new entry in the table needs its own
            // branch or it is checked as a gradient.
            auto* g = dynamic_cast<kvoGradientDraw*>(fill.get());
            ASSERT_NE(g, nullptr) << std::hex << c.kind;
            EXPECT_EQ(g->GetGradientType(), 0);
            EXPECT_EQ(g->GetColor1(), 0xFFFFFFu);
            EXPECT_EQ(g->GetColor2(), 0xFF0000u);
        }
    }
}

namespace {

// Has the kind of the symbol painter but is a class of its own, so a dynamic_cast tells which
// maker the factory called.
class StandInSymbol : public kvoFillDraw {
public:
    StandInSymbol() { m_dwKind = 0x1010000; }
    kvoFillDraw* Clone() override { return new StandInSymbol(*this); }
};

kvoFillDraw* MakeStandInSymbol()
{
    return new StandInSymbol;
}

} // namespace

// Registering swaps the maker for a bit and returns the previous one. The table outlives this
// test, so the original maker has to go back in, or the symbol case of EveryKindWord would fail
// when run afterwards.
TEST(kvoFillDrawFactory, LaterPaintersRegisterTheirBit)
{
    // A refused bit also returns null, so the creation below confirms that nothing was entered for
    // it.
    EXPECT_EQ(kvoLibrary::RegisterFillDraw(0x8000, &MakeStandInSymbol), nullptr) << "not a painter bit";
    EXPECT_EQ(kvoLibrary::CreateFillDraw(0x8000), nullptr);

    const kvoLibrary::FillDrawMaker before = kvoLibrary::RegisterFillDraw(0x1000000, &MakeStandInSymbol);
    EXPECT_NE(before, nullptr) << "the symbol painter";
    std::unique_ptr<kvoFillDraw> symbol(kvoLibrary::CreateFillDraw(0x1010000));
    EXPECT_NE(dynamic_cast<StandInSymbol*>(symbol.get()), nullptr);
    // 0x1020000 has both the symbol bit and the brush bit 0x20000. Replacing a maker doesn't
    // change the place of its bit in the order.
    std::unique_ptr<kvoFillDraw> brush(kvoLibrary::CreateFillDraw(0x1020000));
    EXPECT_NE(dynamic_cast<kvoBrushDraw*>(brush.get()), nullptr) << "brush is tested before symbol";
    EXPECT_EQ(kvoLibrary::RegisterFillDraw(0x1000000, before), &MakeStandInSymbol);
    std::unique_ptr<kvoFillDraw> again(kvoLibrary::CreateFillDraw(0x1010000));
    EXPECT_NE(dynamic_cast<kvoSymbolDraw*>(again.get()), nullptr);
}

TEST(kvoFillDrawFactory, ObjectRecordsCarryTheirFill)
{
    const POINT pts[3] = {{0, 0}, {100, 0}, {0, 100}};
    kvoGraphicObject o(pts, 3, nullptr, 0x311);
    auto* gradient = new kvoGradientDraw;
    gradient->SetGradientType(6);
    gradient->SetColor2(0x00FF00);
    o.SetFillDraw(gradient);

    CMemFile f;
    ASSERT_TRUE(o.Write(&f, nullptr));
    Bytes written(f.GetData(), f.GetData() + f.GetLength());
    CMemFile in(written.data(), UINT(written.size()));
    // Skips the object's own kind word, as Read expects to start at the body.
    in.Seek(4, 0);
    // No fill is set on this object, so the gradient found after the read must come from the
    // record.
    kvoGraphicObject back(pts, 3, nullptr, 0);
    ASSERT_TRUE(back.Read(&in, nullptr));
    auto* read = dynamic_cast<kvoGradientDraw*>(back.GetFillDraw());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetGradientType(), 6);
    EXPECT_EQ(read->GetColor2(), 0x00FF00u);
    EXPECT_EQ(in.GetPosition(), in.GetLength());

    // The same object record with the fill of a painter nobody registers:
    // the reader stops instead of taking the fill's body for the angle.
    const size_t fillAt = written.size() - 8 - 16;
    Bytes texture(written.begin(), written.begin() + long(fillAt));
    const Bytes body = Words({0x2010000, 3, 0x41414141, 0x42424242, 0x43434343});
    texture.insert(texture.end(), body.begin(), body.end());
    // The original tail goes back on, so the record isn't short and the unknown kind is what makes
    // Read fail.
    texture.insert(texture.end(), written.end() - 8, written.end());
    CMemFile in2(texture.data(), UINT(texture.size()));
    in2.Seek(4, 0);
    kvoGraphicObject damaged(pts, 3, nullptr, 0);
    EXPECT_FALSE(damaged.Read(&in2, nullptr));
}
