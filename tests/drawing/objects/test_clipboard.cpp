// Copy and paste through the clipboard: the program's own records first,
// then a picture, then plain text; damaged records paste nothing.

#include "ObjectTestSupport.h"

#include "drawing/model/kvoClipboard.h"
#include "drawing/model/kvoPaper.h"
#include "platform/base/qelOwnedPtrArray.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <random>

using namespace objtest;

namespace {

// Passes the length along, so zero bytes within a record do not end the copy early.
QByteArray AsBytes(const Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// A format is offered only if its argument is not null, so the defaults leave it out; this is how
// a test chooses which formats compete.
void PutOnClipboard(const QByteArray& records, const QImage& image = {}, const QString& text = {})
{
    auto* data = new QMimeData;
    if (!records.isNull())
        data->setData(KVO_CLIPBOARD_MIME, records);
    if (!image.isNull())
        data->setImageData(image);
    if (!text.isNull())
        data->setText(text);
    // The clipboard becomes the owner of data and drops its former content as a whole.
    QGuiApplication::clipboard()->setMimeData(data);
}

// Low byte first, the form of the count before the records: 3 gives 03 00 00 00 and -1 gives FF FF
// FF FF.
Bytes Int32(int32_t v)
{
    return Bytes{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
}

// The order of the members matters: scope sets up the factory before doc is built and takes it
// down after doc is gone.
struct Document {
    FactoryScope scope;
    kvoDocument doc;
    Document()
    {
        doc.Initialize();
        kvoObjectFactory::GetInstance()->SetDocument(&doc);
    }
};

} // namespace

TEST(Clipboard, EveryClassCopiedAndPastedGivesEqualRecords)
{
    // Declared before the arrays and so destroyed after them, as the objects in them were made
    // with its viewport and image pool.
    Document d;
    qelOwnedPtrArray<kvoGraphicObject> objects(TRUE);
    for (kvoGraphicObject* o : EveryClass(d.doc, &d.scope.viewport))
        objects.Add(o);
    // Emptied first, so the formats found below can only come from CopyToClipboard.
    QGuiApplication::clipboard()->clear();
    d.doc.CopyToClipboard(objects);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(KVO_CLIPBOARD_MIME));
    EXPECT_TRUE(data->hasImage()) << "the first picture beside the records";
    // This is the picture of the kvoImage; the 8 x 6 picture that fills the pie stands earlier in
    // the list but is not the one offered.
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(40, 30));
    EXPECT_TRUE(d.doc.CanPaste());

    qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
    d.doc.PasteFromClipboard(pasted);
    // Must end the test on a mismatch, because the loop uses one index for both arrays.
    ASSERT_EQ(pasted.GetCount(), objects.GetCount());
    kvoFileHeader* header = d.doc.GetFileHeader();
    for (int i = 0; i < objects.GetCount(); ++i) {
        // The trace prints the kind in decimal: 0x11003 appears as 69635.
        SCOPED_TRACE(objects[i]->GetKind());
        EXPECT_EQ(pasted[i]->GetKind(), objects[i]->GetKind());
        EXPECT_EQ(pasted[i]->GetParent(), nullptr) << "on no page yet";
        EXPECT_EQ(ClipboardRecord(pasted[i], header), ClipboardRecord(objects[i], header));
    }
    EXPECT_EQ(header->GetVersion(), 91530) << "the header's version is put back";
}

// Builds the expected clipboard bytes by hand and compares the whole block: the count, the group's
// record, then the loose banner's record, with nothing between them.
TEST(Clipboard, AGroupedBannerIsWrittenInTheCurrentForm)
{
    Document d;
    const RECT r1{0, 0, 400, 300};
    const kvoBannerParam banner;
    auto* group = new kvoGroup(&r1, &d.scope.viewport, 0x311);
    group->AddChild(new kvoRect(&r1, &d.scope.viewport, 0x311));
    group->AddChild(new kvo2DBanner(&r1, &d.scope.viewport, &banner, 0x311));
    auto* loose = new kvo2DBanner(&r1, &d.scope.viewport, &banner, 0x311);
    qelOwnedPtrArray<kvoGraphicObject> objects(TRUE);
    objects.Add(group);
    objects.Add(loose);
    d.doc.CopyToClipboard(objects);

    // What the group writes as a 91100 record holds its banner at 91530.
    kvoFileHeader header;
    Bytes want = Int32(2);
    // The versions are set by hand here, so the expected bytes do not rest on the choice made in
    // ClipboardRecord.
    header.SetVersion(91100);
    kvoMemFile groupRecord(1024);
    ASSERT_TRUE(group->Write(&groupRecord, &header));
    want.insert(want.end(), groupRecord.GetData(), groupRecord.GetData() + groupRecord.GetFileSize());
    header.SetVersion(91530);
    kvoMemFile bannerRecord(1024);
    ASSERT_TRUE(loose->Write(&bannerRecord, &header));
    want.insert(want.end(), bannerRecord.GetData(), bannerRecord.GetData() + bannerRecord.GetFileSize());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(KVO_CLIPBOARD_MIME), AsBytes(want));

    qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
    d.doc.PasteFromClipboard(pasted);
    ASSERT_EQ(pasted.GetCount(), 2);
    auto* back = dynamic_cast<kvoGroup*>(pasted[0]);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetChildCount(), 2);
    // The banner was added second and has to come back second, with its kind intact.
    EXPECT_EQ(back->GetChild(1)->GetKind(), 0x100003u);
    EXPECT_EQ(pasted[1]->GetKind(), 0x100003u);
}

TEST(Clipboard, PlainTextBecomesOneTextOf10mmCharactersFittedIn800Wide)
{
    Document d;
    struct Case {
        const char* text;
        bool wraps;
    };
    // At 100 units a character, the first text's four take about 400 of the 800 and stay on one
    // line; the second has 30 characters and needs several.
    for (const Case c : {Case{"物件概要", false},
                         Case{"駅から徒歩五分の日当たりのよい南向き三LDKのマンションです", true}}) {
        SCOPED_TRACE(c.text);
        PutOnClipboard(QByteArray(), QImage(), QString::fromUtf8(c.text));
        qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
        d.doc.PasteFromClipboard(pasted);
        ASSERT_EQ(pasted.GetCount(), 1);
        auto* text = dynamic_cast<kvoText*>(pasted[0]);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->GetTextDraw()->GetText(), CStringFromUtf8(c.text)) << "code page 932 inside";
        EXPECT_EQ(text->GetTextDraw()->GetParams()->charHeight, 100);
        EXPECT_EQ(text->GetTextDraw()->GetParams()->charWidth, 100);
        RECT b;
        text->GetBoundRect(&b);
        EXPECT_EQ(b.left, 0);
        EXPECT_EQ(b.top, 0);
        EXPECT_LE(b.right, 800 + 30);
        EXPECT_GT(b.bottom, 90);
        // The height stands for the number of lines: 250 lies well above one line of 100 and below
        // the several lines of the longer text.
        EXPECT_EQ(b.bottom > 250, c.wraps) << b.bottom;
        EXPECT_EQ(text->GetParent(), nullptr);
    }
    // The pasted texts are on no page, yet the document already counts as modified.
    EXPECT_TRUE(d.doc.IsModified());
}

// Offers all three formats and then takes the records away, so the kind of the pasted object shows
// which format was chosen.
TEST(Clipboard, PrivateDataWinsOverABitmapAndABitmapOverText)
{
    Document d;
    const RECT rc{10, 20, 300, 200};
    kvoEllipse ellipse(&rc, &d.scope.viewport, 0x311);
    Bytes records = Int32(1);
    const Bytes record = ClipboardRecord(&ellipse, d.doc.GetFileHeader());
    records.insert(records.end(), record.begin(), record.end());

    PutOnClipboard(AsBytes(records), Quadrants(20, 10), "text");
    qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
    d.doc.PasteFromClipboard(pasted);
    ASSERT_EQ(pasted.GetCount(), 1);
    EXPECT_EQ(pasted[0]->GetKind(), 0x11003u);

    PutOnClipboard(QByteArray(), Quadrants(20, 10), "text");
    const POINT centre{2000, 1500};
    // The array still holds the ellipse; pasting adds at the end, so the picture is found at index
    // 1.
    d.doc.PasteFromClipboard(pasted, &centre);
    ASSERT_EQ(pasted.GetCount(), 2);
    auto* picture = dynamic_cast<kvoImage*>(pasted[1]);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->GetImageDraw());
    EXPECT_EQ(picture->GetImageDraw()->GetImage()->GetDimensions(), CSize(20, 10));
    POINT c;
    picture->GetCenter(&c);
    // At 200 dpi, 20 x 10 pixels are 25.4 x 12.7 units, which whole coordinates cannot centre
    // exactly, hence the play of one unit.
    EXPECT_NEAR(c.x, centre.x, 1);
    EXPECT_NEAR(c.y, centre.y, 1);
}

TEST(Clipboard, APastedPictureTakesItsPrintSizeAndStaysWithinThePage)
{
    Document d;
    kvoPaper* page = d.doc.GetCanvas()->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    // The page in tenths of a millimetre, set by hand so the limits do not depend on the size a
    // new document starts with.
    const RECT a4{0, 0, 2100, 2970};
    page->SetPaperRect(&a4);
    // A bitmap states no resolution on the clipboard: 200 dpi, as a file
    // without one; beyond the page it is fitted in with its ratio kept.
    const struct {
        // Pixels, then the expected size, which is pixels * 254 / 200. 1200 x 800 gives 1524 x
        // 1016 and fits. 3000 x 500 gives 3810 x 635, too wide, and is scaled by 2100 / 3810 to
        // 2100 x 350. 500 x 4500 gives 635 x 5715, too high, and is scaled by 2970 / 5715 to 330 x
        // 2970.
        int w, h;
        int cx, cy;
    } cases[] = {
        {1200, 800, 1524, 1016},
        {3000, 500, 2100, 350},
        {500, 4500, 330, 2970},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        PutOnClipboard(QByteArray(), Quadrants(c.w, c.h));
        qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
        // The middle of the page, so a picture as wide or as high as the page just reaches both
        // edges.
        const POINT centre{1050, 1485};
        d.doc.PasteFromClipboard(pasted, &centre);
        ASSERT_EQ(pasted.GetCount(), 1);
        RECT b;
        pasted[0]->GetBoundRect(&b);
        EXPECT_NEAR(b.right - b.left, c.cx, 1);
        EXPECT_NEAR(b.bottom - b.top, c.cy, 1);
        EXPECT_GE(b.left, a4.left - 1);
        EXPECT_GE(b.top, a4.top - 1);
        EXPECT_LE(b.right, a4.right + 1);
        EXPECT_LE(b.bottom, a4.bottom + 1);
    }
}

TEST(Clipboard, DamagedRecordsPasteNothingAndSaySo)
{
    Document d;
    const RECT rc{10, 20, 300, 200};
    kvoRect rect(&rc, &d.scope.viewport, 0x311);
    const Bytes record = ClipboardRecord(&rect, d.doc.GetFileHeader());
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* what;
        Bytes data;
    };
    // The first two cases start with a good record, which must be dropped again when a later one
    // fails. The short record is cut to 20 bytes, so a whole one has to be longer than that. The
    // last case has two bytes where the count needs four.
    const Case cases[] = {
        {"unknown kind between good records", join({Int32(3), record, Int32(0x10), record})},
        {"short record", join({Int32(2), record, Bytes(record.begin(), record.begin() + 20)})},
        {"count beyond the data", join({Int32(1000), record})},
        {"negative count", join({Int32(-1), record})},
        {"no count", Bytes{1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new catcher for each case, so that one box per paste can be counted.
        MessageCatcher messages;
        PutOnClipboard(AsBytes(c.data));
        qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
        d.doc.PasteFromClipboard(pasted);
        EXPECT_EQ(pasted.GetCount(), 0);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], CStringFromUtf8("クリップボード内のデータが破損しているか、メモリが不足しているため、"
                                                     "データを貼り付けることができません。"));
    }
    // The good form of the same records pastes.
    PutOnClipboard(AsBytes(join({Int32(2), record, record})));
    // Shows that the cases above fail through their damage and not through the way join puts the
    // data together.
    qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
    d.doc.PasteFromClipboard(pasted);
    EXPECT_EQ(pasted.GetCount(), 2);
}

TEST(Clipboard, NothingToCopyLeavesTheClipboardAlone)
{
    Document d;
    // Text is put there first, so that clearing or replacing the clipboard would be noticed.
    PutOnClipboard(QByteArray(), QImage(), "kept");
    qelOwnedPtrArray<kvoGraphicObject> none(TRUE);
    d.doc.CopyToClipboard(none);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(d.doc.CanPaste());
}

// Records of every class, damaged at random: each paste gives all of the
// records or none, and never reads beyond the data.
TEST(Clipboard, RandomlyDamagedRecordsPasteAllOrNothing)
{
    Document d;
    qelOwnedPtrArray<kvoGraphicObject> objects(TRUE);
    for (kvoGraphicObject* o : EveryClass(d.doc, &d.scope.viewport))
        objects.Add(o);
    d.doc.CopyToClipboard(objects);
    // Kept apart from the clipboard, whose content each round replaces.
    const QByteArray good = QGuiApplication::clipboard()->mimeData()->data(KVO_CLIPBOARD_MIME);
    // The remainders below divide by this size, so it must not be zero.
    ASSERT_GT(good.size(), 100);
    // One catcher serves all rounds. Its texts are not checked, because some damage leaves the
    // block readable and raises no box.
    MessageCatcher messages;
    // A fixed seed gives the same damage on each run, so a failing round can be repeated by its
    // number.
    std::mt19937 random(20261215);
    for (int round = 0; round < 150; ++round) {
        QByteArray bad = good;
        // Rounds 0, 3, 6 and so on, 50 of the 150, cut the end off; the other 100 overwrite one to
        // four bytes in place.
        if (round % 3 == 0) {
            // The new length runs from 0 to size - 1, so at least one byte is missing.
            bad.truncate(qsizetype(random() % uint32_t(good.size())));
        } else {
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                bad[qsizetype(random() % uint32_t(bad.size()))] = char(random());
        }
        PutOnClipboard(bad);
        qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
        d.doc.PasteFromClipboard(pasted);
        // Both outcomes are accepted, as a changed byte may still read as a valid value; a list
        // pasted in part is the failure.
        EXPECT_TRUE(pasted.GetCount() == 0 || pasted.GetCount() == objects.GetCount()) << round;
    }
}
