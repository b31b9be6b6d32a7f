/*
 * Checks symbol objects, which are rectangles whose fill painter holds a vector drawing. The
 * helpers build such an object around a red square, and the tests then flip and clone it, run the
 * painter's record through memory, paint it into an image, and save whole documents. The drawing
 * belongs to the painter, so an object without one acts as a plain rectangle. A flip involves both
 * sides: the object changes its angle and the drawing its mirror state, and both have to survive
 * copying and saving.
 */
#include "DocumentTestHelpers.h"
#include "ModelTestDoubles.h"

#include "drawing/model/CJRX.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoSymbol.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "platform/io/CMemFile.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A 100 x 100 design covered by one red square.
CJRXEx* RedSquare()
{
    auto* s = new CJRXEx;
    const POINT pts[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    s->SetPoints(pts, 4);
    s->SetHeaderWord(5, 1000);
    s->SetHeaderWord(6, 1000);
    s->SetHeaderWord(7, 100);
    s->SetHeaderWord(8, 100);
    auto* p = new CJRXPolygon;
    // The polygon names its corners by index into the point list of the symbol, so the points must
    // be set there for these indices to mean anything.
    const int idx[4] = {0, 1, 2, 3};
    p->SetIndices(idx, 4);
    p->brush = LOGBRUSH{BS_SOLID, RGB(255, 0, 0), 0};
    p->drawFlags = 8;
    p->fillMode = 2;
    s->AddPolygon(p);
    return s;
}

// The painter is what makes the drawing reachable: GetJRX finds it through the fill, and returns
// null on a kvoSymbol that was given none.
std::unique_ptr<kvoSymbol> SymbolObject(const RECT& r)
{
    auto o = std::make_unique<kvoSymbol>(&r, nullptr, 0x311);
    auto* fill = new kvoSymbolDraw;
    fill->SetSymbol(RedSquare());
    o->SetFillDraw(fill);
    return o;
}

} // namespace

TEST(kvoSymbol, FlipsTurnTheFrameAndMirrorTheDrawing)
{
    // An unturned symbol keeps the angle 0 and only mirrors its drawing, where a plain rectangle
    // would go to 180. At 30 degrees the angle follows the rectangle's rule, 180 - 30 = 150 or 360
    // - 30 = 330, and the drawing is mirrored too. Flipping twice the same way cancels out, modes
    // 1 and 2 together set both mirror bits, and the unknown mode 5 is accepted without effect.
    struct Case {
        int angle;
        std::vector<int> modes;
        int endAngle;
        int mirror;
    };
    const Case cases[] = {
        {0, {1, 1}, 0, 0},
        {0, {1}, 0, CJRXEx::kMirrorHorizontal},
        {30, {1}, 150, CJRXEx::kMirrorHorizontal},
        {30, {2}, 330, CJRXEx::kMirrorVertical},
        {0, {1, 2}, 0, 3},
        {0, {5}, 0, 0},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for failure messages: 30 degrees with mode 2 shows as
        // 3012.
        SCOPED_TRACE(c.angle * 100 + int(c.modes.size()) * 10 + c.modes[0]);
        auto o = SymbolObject(RECT{0, 0, 400, 200});
        if (c.angle)
            o->Rotate(c.angle);
        for (int m : c.modes)
            EXPECT_TRUE(o->Flip(m));
        EXPECT_EQ(int(o->GetRotationAngle()), c.endAngle);
        ASSERT_TRUE(o->GetJRX());
        EXPECT_EQ(o->GetJRX()->GetMirror(), c.mirror);
        // A copy keeps the mirrored drawing.
        std::unique_ptr<kvoGraphicObject> copy(o->Clone());
        EXPECT_EQ(copy->GetKind(), kvoSymbol::KIND);
        EXPECT_EQ(static_cast<kvoSymbol*>(copy.get())->GetJRX()->GetMirror(), c.mirror);
    }
}

TEST(kvoSymbol, WithoutASymbolPainterItIsAPlainRectangle)
{
    const RECT r{0, 0, 400, 200};
    kvoSymbol o(&r, nullptr, 0x311);
    EXPECT_EQ(o.GetKind(), kvoSymbol::KIND);
    EXPECT_EQ(o.GetJRX(), nullptr);
    const RECT other{10, 10, 50, 50};
    // SetRect is inherited set-up code for plain rectangles, so the kind is checked again
    // afterwards to see that the symbol's own value is still there.
    EXPECT_TRUE(o.SetRect(&other, nullptr, 0x311));
    EXPECT_EQ(o.GetKind(), kvoSymbol::KIND);
    kvoRect plain(&other, nullptr, 0x311);
    EXPECT_TRUE(o.Flip(1));
    EXPECT_TRUE(plain.Flip(1));
    EXPECT_EQ(o.GetRotationAngle(), plain.GetRotationAngle());
}

TEST(kvoSymbolDraw, ItsRecordRoundTripsAndItPaintsTheObjectsRectangle)
{
    auto o = SymbolObject(RECT{100, 100, 300, 300});
    auto* fill = static_cast<kvoSymbolDraw*>(o->GetFillDraw());
    fill->GetSymbol()->SetMirror(CJRXEx::kMirrorVertical);
    CMemFile f;
    ASSERT_TRUE(fill->Write(&f, nullptr));
    const Bytes record(f.GetData(), f.GetData() + f.GetLength());
    ASSERT_GT(record.size(), 8u);
    // The first four bytes are the painter's type, put together lowest byte first. The marker text
    // follows at offset 8.
    EXPECT_EQ(record[0] | record[1] << 8 | record[2] << 16 | record[3] << 24, 0x1010000);
    EXPECT_EQ(std::string(record.begin() + 8, record.begin() + 11), "jrx");

    CMemFile in;
    // The type word is left out, as the reader expects to start behind it.
    in.Write(record.data() + 4, UINT(record.size() - 4));
    in.SeekToBegin();
    kvoSymbolDraw back;
    ASSERT_TRUE(back.Read(&in, nullptr));
    // Read must stop exactly at the end of the record. In a document other data follows, and a
    // reader that took too little or too much would throw off what comes next.
    EXPECT_EQ(in.GetPosition(), in.GetLength());
    EXPECT_EQ(back.GetSymbol()->GetMirror(), CJRXEx::kMirrorVertical);
    CMemFile again;
    ASSERT_TRUE(back.Write(&again, nullptr));
    EXPECT_EQ(Bytes(again.GetData(), again.GetData() + again.GetLength()), record);

    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreateForImage(&image));
    fill->Paint(&dc, o.get());
    dc.Flush();
    // The square fills its whole design, so it covers the object from 100 to 300 and the mirror
    // set above does not show. The two white probes lie outside on opposite corners.
    EXPECT_EQ(QColor(image.pixel(200, 200)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(image.pixel(350, 350)), QColor(255, 255, 255));

    kvoSymbolDraw empty;
    CMemFile none;
    EXPECT_FALSE(empty.Write(&none, nullptr));
    // Nothing is compared after this call; the test only requires that painting without a symbol
    // returns normally.
    empty.Paint(&dc, o.get());
}

TEST(kvoSymbol, DocumentsKeepSymbolsOnThePageAndInGroupsByteForByte)
{
    kvoDocument doc;
    doc.Initialize();
    auto turned = SymbolObject(RECT{100, 100, 500, 300});
    turned->Rotate(30);
    // At 30 degrees this flip changes both the angle, to 150, and the mirror, so the file has to
    // carry the two together.
    EXPECT_TRUE(turned->Flip(1));
    auto* group = new kvoGroup;
    group->AddChild(SymbolObject(RECT{600, 600, 900, 800}).release());
    const RECT plain{1000, 600, 1200, 900};
    group->AddChild(new kvoRect(&plain, nullptr, 0x311));
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    page->AddChild(turned.release());
    page->AddChild(group);
    const std::string path = docfiles::TempPath("symbols.kzb");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const Bytes saved = docfiles::ReadContents(path);

    kvoDocument reader;
    ASSERT_TRUE(reader.OnOpenDocument(path.c_str())) << reader.GetErrorMessage().GetString();
    kvoPaper* back = reader.GetCanvas()->GetPage(0);
    ASSERT_EQ(back->GetChildCount(), 2);
    // The cast succeeds only if the reader created a kvoSymbol from the stored kind. The plain
    // rectangle in the group must in turn come back with kind 3.
    auto* symbol = dynamic_cast<kvoSymbol*>(back->GetChild(0));
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(symbol->GetJRX(), nullptr);
    EXPECT_EQ(symbol->GetJRX()->GetMirror(), CJRXEx::kMirrorHorizontal);
    EXPECT_EQ(int(symbol->GetRotationAngle()), 150);
    auto* backGroup = dynamic_cast<kvoGroup*>(back->GetChild(1));
    ASSERT_NE(backGroup, nullptr);
    ASSERT_EQ(backGroup->GetChildCount(), 2);
    auto* inner = dynamic_cast<kvoSymbol*>(backGroup->GetChild(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->GetJRX(), nullptr);
    EXPECT_EQ(backGroup->GetChild(1)->GetKind(), 0x3u);

    const std::string again = docfiles::TempPath("symbols2.kzb");
    ASSERT_TRUE(reader.OnSaveDocument(again.c_str()));
    // Saving what was read and comparing the files catches losses in fields that the checks above
    // do not look at.
    EXPECT_EQ(docfiles::ReadContents(again), saved);
}
