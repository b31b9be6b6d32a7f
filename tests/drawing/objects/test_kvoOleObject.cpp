// OLE objects: the page object's record, its drawing with and without an
// item behind it, the item's reports of a new extent.

#include "ObjectTestSupport.h"

#include "drawing/model/kvoShellServices.h"
#include "platform/gdi/CDC.h"

#include <string>

using namespace objtest;

namespace {

// Counts inside the area with both ends included, because QRect's right and bottom are the last
// pixels and not one beyond: a width of 3 from 99 covers 99 to 101.
int NonWhitePixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += QColor(image.pixel(x, y)) != QColor(Qt::white);
    return n;
}

// The flag chooses between the two ways to draw, OnDraw and OnDrawContent, so that one test can
// hold both to the same result.
QImage Draw(kvoGraphicObject& o, bool content = false)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&image);
    if (content)
        o.OnDrawContent(&dc);
    else
        o.OnDraw(&dc);
    dc.Flush();
    return image;
}

// Unlike the floor plan tests, this passes a file header, so it is the document form of the
// record.
Bytes Record(kvoGraphicObject& o)
{
    kvoFileHeader header;
    kvoMemFile f(1024);
    EXPECT_TRUE(o.Write(&f, &header));
    return Bytes(f.GetData(), f.GetData() + f.GetFileSize());
}

} // namespace

TEST(kvoOleObject, RecordRoundTripsAndEndsWithTheReservedIntsAndIndex)
{
    kvoViewport vp;
    kvoDocument doc;
    const RECT rc{100, 200, 900, 700};
    kvoOleObject o(&rc, 7, &vp, &doc);
    // Different values, one of them negative, so that swapped fields or a lost sign would show.
    o.m_nReserved1 = 11;
    o.m_nReserved2 = -2;
    EXPECT_EQ(o.GetKind(), 0xA3u);
    EXPECT_EQ(o.GetFlags(), 0x311u);
    const Bytes record = Record(o);
    ASSERT_GE(record.size(), 12u);
    // Puts four bytes together with the lowest first, whatever the byte order of the machine.
    auto at = [&](size_t i) { return int32_t(record[i] | record[i + 1] << 8 | record[i + 2] << 16 | record[i + 3] << 24); };
    EXPECT_EQ(at(0), 0xA3);
    EXPECT_EQ(at(record.size() - 12), 11);
    EXPECT_EQ(at(record.size() - 8), -2);
    EXPECT_EQ(at(record.size() - 4), 7);

    // Read is called on an object already made, so the four bytes of the kind word are skipped
    // here.
    kvoMemFile in(record.data() + 4, UINT(record.size() - 4), 1024);
    // Built with index 0, so that the 7 can come only from the record.
    kvoOleObject back(0, &vp, &doc);
    kvoFileHeader header;
    ASSERT_TRUE(back.Read(&in, &header));
    // The read has to use up the record exactly, or the next object in a file would start at the
    // wrong place.
    EXPECT_EQ(in.GetPosition(), in.GetFileSize());
    EXPECT_EQ(back.GetItemIndex(), 7);
    EXPECT_EQ(back.m_nReserved1, 11);
    RECT bounds;
    back.GetBoundRect(&bounds);
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.bottom, 700);
    EXPECT_EQ(Record(back), record);
}

TEST(kvoOleObject, ShortRecordsAreRefusedAndTheLogShowsHowFarTheReadGot)
{
    struct LogCatcher : kvoForwardingShellServices {
        std::vector<std::string> lines;
        void WriteLog(const char* text) override { lines.push_back(text); }
    } log;
    // The address of a local is registered, so the last line of the test has to take it back
    // before the catcher ends.
    SetShellServices(&log);
    kvoViewport vp;
    const RECT rc{0, 0, 800, 500};
    kvoOleObject o(&rc, 3, &vp, nullptr);
    const Bytes record = Record(o);
    struct Case {
        size_t cut; // bytes of the record given, its kind word included
        bool read;
        const char* last;
    };
    // Cut in the frame (the base record) and in each of the three ints.
    const Case cases[] = {{12, false, "kvoOleObject::Read 0"},
                          {40, false, "kvoOleObject::Read 0"},
                          {record.size() - 10, false, "kvoOleObject::Read 6"},
                          {record.size() - 1, false, "kvoOleObject::Read 6"},
                          {record.size(), true, "kvoOleObject::Read 7"}};
    // Cutting 10 bytes leaves two of the first reserved integer, and cutting 1 spoils only the
    // index. Both stop at step 6, and only a complete record reaches 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        log.lines.clear();
        // The cut counts the kind word, which is not handed to Read, hence the 4 taken off.
        kvoMemFile in(record.data() + 4, UINT(c.cut - 4), 1024);
        kvoOleObject back(0, &vp, nullptr);
        kvoFileHeader header;
        EXPECT_EQ(back.Read(&in, &header), c.read);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back(), c.last);
    }
    log.lines.clear();
    // The same as a cut of one byte: 4 skipped in front and 1 missing at the end. Here the whole
    // trail is compared, not only its last line.
    kvoMemFile in(record.data() + 4, UINT(record.size() - 5), 1024);
    kvoOleObject back(0, &vp, nullptr);
    kvoFileHeader header;
    back.Read(&in, &header);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"kvoOleObject::Read 0", "kvoOleObject::Read 2",
                                                   "kvoOleObject::Read 3", "kvoOleObject::Read 4",
                                                   "kvoOleObject::Read 6"}));
    log.lines.clear();
    // A missing file is noticed at once and leaves a step number of its own.
    EXPECT_FALSE(back.Read(nullptr, nullptr));
    EXPECT_EQ(log.lines.back(), "kvoOleObject::Read 1");
    EXPECT_FALSE(back.Write(nullptr, nullptr));
    SetShellServices(nullptr);
}

TEST(kvoOleObject, DrawsItsFrameOnlyWithAnItemAndHitsByOutlineEitherWay)
{
    kvoViewport vp;
    kvoDocument doc;
    doc.Initialize();
    // The only item, so index 0 finds it while 1 and -1 find nothing.
    doc.AddOleItem(new kvoOleItem(&doc, nullptr));
    const RECT rc{100, 50, 300, 250};
    struct Case {
        int index;
        bool drawn;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.index);
        kvoOleObject o(&rc, c.index, &vp, &doc);
        for (bool content : {false, true}) {
            const QImage image = Draw(o, content);
            // Three pixels around the left edge at 100, so that the pen may fall a pixel to either
            // side.
            EXPECT_EQ(NonWhitePixels(image, QRect(99, 49, 3, 200)) > 0, c.drawn) << "left edge";
            EXPECT_EQ(NonWhitePixels(image, QRect(110, 60, 180, 180)) > 0, c.drawn) << "label";
            // The object ends at 300, so nothing may be painted from 320 on.
            EXPECT_EQ(NonWhitePixels(image, QRect(320, 0, 80, 300)), 0);
        }
        // Saves the drawings for a look by eye when the variable names a directory. No check
        // depends on it.
        if (const QByteArray dir = qgetenv("BRINKELT_SHOT_DIR"); !dir.isEmpty())
            Draw(o).save(QString::fromLocal8Bit(dir) + QString("/ole_index_%1.png").arg(c.index));
        // Hits go by the outline alone, so an object without an item can still be selected
        // although it draws nothing.
        EXPECT_TRUE(o.HitTestInside(200, 150));
        EXPECT_FALSE(o.HitTestInside(350, 150));
    }
    kvoOleObject hidden(&rc, 0, &vp, &doc);
    // Index 0 has an item, so only the cleared flag can be what stops the drawing and the hit.
    hidden.SetFlags(hidden.GetFlags() & ~KVO_LIVE);
    EXPECT_EQ(NonWhitePixels(Draw(hidden), QRect(0, 0, 400, 300)), 0);
    EXPECT_FALSE(hidden.HitTestInside(200, 150));
    kvoOleObject orphan(&rc, 0, &vp, nullptr);
    EXPECT_EQ(orphan.GetOleItem(), nullptr) << "no document, no item";
}

TEST(kvoOleObject, ACloneIsASecondObjectOnTheSameItem)
{
    kvoViewport vp;
    kvoDocument doc;
    doc.Initialize();
    doc.AddOleItem(new kvoOleItem(&doc, nullptr));
    // Two items, so that index 1 is a real choice and not the only one there is.
    doc.AddOleItem(new kvoOleItem(&doc, nullptr));
    const RECT rc{10, 10, 500, 400};
    kvoOleObject o(&rc, 1, &vp, &doc);
    o.m_nReserved2 = 5;
    std::unique_ptr<kvoGraphicObject> clone(o.Clone());
    auto* copy = dynamic_cast<kvoOleObject*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetItemIndex(), 1);
    EXPECT_EQ(copy->GetDocument(), &doc);
    // The same pointer: a clone copies the index and the document, not the item behind them.
    EXPECT_EQ(copy->GetOleItem(), o.GetOleItem());
    EXPECT_EQ(copy->m_nReserved2, 5);
    EXPECT_EQ(copy->GetKind(), 0xA3u);
}

TEST(kvoOleItem, AServersNewExtentResizesTheObjectAtItsCorner)
{
    kvoViewport vp;
    const RECT rc{300, 400, 1100, 900};
    struct Case {
        OLE_NOTIFICATION code;
        SIZE extent;
        LONG width, height;
        int openAfter;
    };
    // Extents are ten times finer than page units and are cut, not rounded: 12345 becomes 1234.
    // The object starts at 800 x 500, so those numbers mean it was left alone. Closing resizes it
    // as well and clears the open mark.
    const Case cases[] = {
        {OLE_CHANGED, {20000, 10000}, 2000, 1000, 1},
        {OLE_CHANGED_STATE, {12345, 6789}, 1234, 678, 1},
        {OLE_CLOSED, {20000, 10000}, 2000, 1000, 0},
        {OLE_SAVED, {20000, 10000}, 800, 500, 1},
        {OLE_CHANGED_ASPECT, {20000, 10000}, 800, 500, 1},
        {OLE_CHANGED, {8000, 5000}, 800, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // A new object for each code, so that every case starts from 800 x 500.
        kvoOleObject o(&rc, 0, &vp, nullptr);
        kvoOleItem item(nullptr, &o);
        item.m_bOpen = 1;
        item.SetExtent(c.extent);
        item.OnChange(c.code, 0);
        RECT b;
        o.GetBoundRect(&b);
        EXPECT_EQ(b.left, 300);
        EXPECT_EQ(b.top, 400);
        EXPECT_EQ(b.right - b.left, c.width);
        EXPECT_EQ(b.bottom - b.top, c.height);
        EXPECT_EQ(item.m_bOpen, c.openAfter);
    }

    kvoOleObject o(&rc, 0, &vp, nullptr);
    kvoOleItem item(nullptr, &o);
    EXPECT_FALSE(item.UpdateExtent()) << "no extent reported yet";
    item.SetExtent(SIZE{8000, 5000});
    // 8000 x 5000 is the 800 x 500 it already has, so the answer is false although an extent is
    // known.
    EXPECT_FALSE(item.UpdateExtent()) << "already that size";
    item.SetExtent(SIZE{4000, 3000});
    o.SetSizeFromItem(&item);
    RECT b;
    o.GetBoundRect(&b);
    // SetSizeFromItem puts the object at the origin, unlike OnChange above, which keeps the corner
    // at (300, 400).
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 400);
    EXPECT_EQ(b.bottom, 300);
    kvoOleItem lonely(nullptr, nullptr);
    lonely.SetExtent(SIZE{1, 1});
    // An extent alone is not enough: with no object there is nothing to resize.
    EXPECT_FALSE(lonely.UpdateExtent());
    EXPECT_FALSE(lonely.CanActivate());
}
