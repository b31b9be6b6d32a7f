// Drops onto the view offscreen: local files by their ending (staggered
// pictures, texts no larger than the page, symbols, refused documents,
// skipped others), the drag preview of one file, and the property-data
// explorer's records through a stand-in catalogue layout.
#include "ViewEditFixture.h"

#include "app/qelProductData.h"

#include "FloorPlanFixture.h"
#include "PictureFiles.h"
#include "WmfWriter.h"
#include "drawing/model/CJRX.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoSymbol.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/qelQVTObject.h"
#include "drawing/view/kvoInput.h"
#include "platform/image/CMetafileImage.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"

#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr DWORD kPictureKind = KVO_KIND_RECT | KVO_KIND_PICTURE_BIT;
const char* const kDocumentRefused = "ファイルドロップでブリンケルトファイルは開けません。";

BOOL g_ctrl = FALSE;
BOOL CtrlState(UINT vk)
{
    return vk == VK_CONTROL && g_ctrl;
}

// The catalogue layout's stand-in: a group of a 1,000 x 600 frame holding
// a 400 x 300 picture, and the records it was asked to insert.
class FakeLayout : public qelCatalogLayout {
public:
    kvoGraphicObject* CreateObjects(const qelCatalogRecord& record, kvoView* view) override
    {
        kvoViewport* viewport = view->GetViewport();
        ++built;
        auto* group = new kvoGroup;
        const RECT frame{0, 0, 1000, 600}, inner{100, 100, 500, 400};
        group->AddChild(new kvoRect(&frame, viewport, 0x311));
        auto* picture = new kvoImage(nullptr, nullptr, viewport);
        picture->SetRect(&inner, viewport, 0x311);
        group->AddChild(picture);
        group->RecalcBounds();
        lastFields = record.fields;
        return group;
    }
    void InsertProductData(const qelCatalogRecord& record, qelView*, POINT logical) override
    {
        inserted.push_back(record.fields);
        insertedAt.push_back(logical);
    }
    int built = 0;
    std::vector<CString> lastFields;
    std::vector<std::vector<CString>> inserted;
    std::vector<POINT> insertedAt;
};

class Drop : public ViewEditing {
protected:
    void SetUp() override
    {
        ViewEditing::SetUp();
        ASSERT_TRUE(dir.isValid());
        g_ctrl = FALSE;
        SetKeyStateQuery(&CtrlState);
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            messages.push_back(ToQString(call.text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        qelView::SetCatalogLayout(nullptr);
        g_ctrl = FALSE;
        ViewEditing::TearDown();
    }

public:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Png(const QString& name)
    {
        const QString path = Path(name);
        EXPECT_TRUE(WritePictureFile(path, 80, 60, "PNG"));
        return path;
    }
    static std::unique_ptr<QMimeData> Files(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }
    static std::unique_ptr<QMimeData> Record(const QByteArray& bytes)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(kCatalogRecordMime, bytes);
        return data;
    }
    // A whole drag: enter and one move at the point, then the drop there.
    BOOL DragAndDrop(const QMimeData& data, CPoint at)
    {
        if (view->OnDragEnter(&data, at) != DROPEFFECT_COPY)
            return FALSE;
        view->OnDragOver(&data, at);
        return view->OnDrop(&data, at);
    }
    POINT Logical(CPoint client)
    {
        POINT p = client;
        CPoint out;
        view->DeviceToLogical(&out, &p);
        return out;
    }
    static POINT Centre(kvoGraphicObject* o)
    {
        POINT c;
        o->GetCenter(&c);
        return c;
    }

    QTemporaryDir dir;
    QStringList messages;
};

// Three pictures land at the point, +50 and +100, selected together, and
// three undos take them back one by one.
TEST_F(Drop, PicturesComeOutStaggeredEachItsOwnUndoStep)
{
    const auto data = Files({Png("a.png"), Png("b.PNG"), Png("c.png")});
    doc->SetModifiedFlag(FALSE);
    const CPoint at(300, 250);
    const POINT l = Logical(at);
    ASSERT_TRUE(DragAndDrop(*data, at));

    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(live[size_t(i)]->GetKind(), kPictureKind);
        EXPECT_NEAR(Centre(live[size_t(i)]).x, l.x + 50 * i, 1);
        EXPECT_NEAR(Centre(live[size_t(i)]).y, l.y + 50 * i, 1);
    }
    EXPECT_EQ(Selected(), live);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(messages.isEmpty());
    for (size_t left = 2;; --left) {
        ASSERT_TRUE(Enabled(ID_EDIT_UNDO));
        Run(ID_EDIT_UNDO);
        const std::vector<kvoGraphicObject*> now = Live();
        ASSERT_EQ(now.size(), left);
        EXPECT_TRUE(std::equal(now.begin(), now.end(), live.begin())) << "the last one goes first";
        if (left == 0)
            break;
    }
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
}

// A document in the list: what came before it stays, one message, nothing after.
TEST_F(Drop, ADocumentEndsTheDropWithOneMessage)
{
    ASSERT_TRUE(WriteFileBytes(Path("flyer.kzb"), "x"));
    const auto data = Files({Png("a.png"), Path("flyer.kzb"), Png("b.png"), Path("other.WQZ")});
    ASSERT_TRUE(DragAndDrop(*data, CPoint(200, 200)));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(kDocumentRefused)});
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(ToQString(static_cast<kvoImage*>(Live()[0])->GetFilePath()), Path("a.png"));
}

// Only the last four characters count: ".JPEG" is no picture here, and
// nothing on this system embeds other files; unreadable pictures and files
// of no known kind are skipped without a word.
TEST_F(Drop, OtherFilesAreSkippedSilently)
{
    ASSERT_TRUE(WritePictureFile(Path("photo.JPEG"), 40, 30, "JPEG"));
    ASSERT_TRUE(WritePictureFile(Path("photo.JPG"), 40, 30, "JPEG"));
    ASSERT_TRUE(WriteFileBytes(Path("broken.png"), QByteArray(300, 'x')));
    ASSERT_TRUE(WriteFileBytes(Path("notes.doc"), "x"));
    const auto data = Files({Path("photo.JPEG"), Path("broken.png"), Path("notes.doc"), Path("photo.JPG")});
    const CPoint at(250, 250);
    ASSERT_TRUE(DragAndDrop(*data, at));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(ToQString(static_cast<kvoImage*>(Live()[0])->GetFilePath()), Path("photo.JPG"));
    // Nothing before it moved the point on.
    EXPECT_NEAR(Centre(Live()[0]).x, Logical(at).x, 1);
}

// One file shows its outline at the point; two files show none but are
// taken all the same; anything but local files is not.
TEST_F(Drop, OnlyASingleFileIsPreviewed)
{
    const auto one = Files({Png("a.png")});
    const CPoint at(320, 240);
    EXPECT_EQ(view->OnDragEnter(one.get(), at), DROPEFFECT_COPY);
    ASSERT_EQ(view->GetDragPreviewList().GetCount(), 1);
    kvoGraphicObject* preview = view->GetDragPreviewList().GetAt(0);
    EXPECT_NEAR(Centre(preview).x, Logical(at).x, 1);
    EXPECT_FALSE(view->IsFeedbackPending());
    const CPoint later(360, 300);
    EXPECT_EQ(view->OnDragOver(one.get(), later), DROPEFFECT_COPY);
    EXPECT_NEAR(Centre(preview).y, Logical(later).y, 1);
    EXPECT_EQ(view->GetFeedbackRect().left, Bounds(preview).left);
    EXPECT_TRUE(Live().empty()) << "the preview belongs to the drag, not the page";
    view->OnDragLeave();
    EXPECT_TRUE(view->IsFeedbackPending());

    const auto two = Files({Png("b.png"), Png("c.png")});
    EXPECT_EQ(view->OnDragEnter(two.get(), at), DROPEFFECT_COPY);
    EXPECT_EQ(view->GetDragPreviewList().GetCount(), 0);
    EXPECT_EQ(view->OnDragOver(two.get(), later), DROPEFFECT_COPY);
    ASSERT_TRUE(view->OnDrop(two.get(), later));
    EXPECT_EQ(Live().size(), 2u);

    QMimeData text;
    text.setText("words");
    EXPECT_EQ(view->OnDragEnter(&text, at), DROPEFFECT_NONE);
    EXPECT_FALSE(view->OnDrop(&text, at));
    QMimeData remote;
    remote.setUrls({QUrl("https://example.com/a.png")});
    EXPECT_EQ(view->OnDragEnter(&remote, at), DROPEFFECT_NONE);
}

// A text file larger than the page becomes a text no larger than it; UTF-8
// is turned into the program's code page, other bytes stay as they are.
TEST_F(Drop, TextsAreNoLargerThanThePage)
{
    QByteArray longText;
    for (int i = 0; i < 120; ++i)
        longText += "駅まで徒歩5分、南向きの明るいお部屋です。日当たり良好、収納たっぷり。" + QByteArray::number(i) + "\n";
    ASSERT_TRUE(WriteFileBytes(Path("long.txt"), longText));
    const std::string cp932 = Utf8ToCp932("駅まで徒歩5分");
    ASSERT_TRUE(WriteFileBytes(Path("sjis.TXT"), QByteArray(cp932.data(), qsizetype(cp932.size()))));
    ASSERT_TRUE(WriteFileBytes(Path("utf8.txt"), "駅まで徒歩5分"));

    const auto data = Files({Path("long.txt"), Path("sjis.TXT"), Path("utf8.txt")});
    const CPoint at(300, 300);
    ASSERT_TRUE(DragAndDrop(*data, at));
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 3u);
    for (kvoGraphicObject* o : live)
        ASSERT_EQ(o->GetKind() & KVO_KIND_TEXT, KVO_KIND_TEXT);
    const RECT r = Bounds(live[0]);
    EXPECT_LE(r.right - r.left, 2100);
    EXPECT_EQ(r.bottom - r.top, 2970) << "120 lines run past the page and are cut at its height";
    // Texts do not move the point on.
    EXPECT_NEAR(Centre(live[1]).x, Logical(at).x, 1);
    EXPECT_EQ(static_cast<kvoText*>(live[1])->GetText(), CString(cp932));
    EXPECT_EQ(static_cast<kvoText*>(live[2])->GetText(), CString(cp932));
    EXPECT_EQ(Selected(), live);
    // Each text is its own step.
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(Live().size(), 2u);
}

// A text that cannot be read ends the drop there.
TEST_F(Drop, AnUnreadableTextEndsTheDrop)
{
    ASSERT_TRUE(WriteFileBytes(Path("short.txt"), "x"));
    const auto data = Files({Path("short.txt"), Png("a.png"), Path("gone.txt"), Png("b.png")});
    ASSERT_TRUE(DragAndDrop(*data, CPoint(300, 300)));
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[1]->GetKind(), kPictureKind);
    EXPECT_TRUE(messages.isEmpty());
}

// A text over 1 MiB is read whole like any other, not taken for one that
// cannot be opened.
TEST(DroppedText, IsReadWholeWhateverItsSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    QByteArray bytes(1536 * 1024, 'a');
    bytes += "\n駅";
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    CString text;
    ASSERT_TRUE(ReadDroppedText(FromQString(path), text));
    EXPECT_EQ(text.GetLength(), 1536 * 1024 + 3) << "UTF-8 turned into code page 932";
    EXPECT_EQ(Cp932ToUtf8(text.Right(2).GetString()), "駅");
    EXPECT_FALSE(ReadDroppedText(FromQString(dir.filePath("gone.txt")), text));
}

// A floor plan is one undo step at 1/100 and moves the point on; one that
// does not read is skipped.
TEST_F(Drop, FloorPlansTakeTheirTurn)
{
    floorplan::WriteBytes(FromQString(Path("plan.QVT")).GetString(), floorplan::QvtBytes(12000, 9000));
    ASSERT_TRUE(WriteFileBytes(Path("broken.qvt"), QByteArray(64, 'q')));
    const auto data = Files({Path("broken.qvt"), Path("plan.QVT"), Png("a.png")});
    const CPoint at(300, 300);
    ASSERT_TRUE(DragAndDrop(*data, at));
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    qelQVTObject* plan = AsFloorPlan(live[0]);
    ASSERT_NE(plan, nullptr);
    EXPECT_DOUBLE_EQ(plan->GetScale(), 0.01);
    EXPECT_NEAR(Centre(plan).x, Logical(at).x, 1);
    EXPECT_NEAR(Centre(live[1]).x, Logical(at).x + 50, 1);
    EXPECT_TRUE(messages.isEmpty());
    Run(ID_EDIT_UNDO);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(Live().empty());
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
}

TEST_F(Drop, SymbolsTakeATenthOfTheirDrawingSize)
{
    CJRXEx jrx;
    const POINT pts[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    jrx.SetPoints(pts, 4);
    jrx.SetHeaderWord(5, 1200);
    jrx.SetHeaderWord(6, 800);
    jrx.SetHeaderWord(7, 100);
    jrx.SetHeaderWord(8, 100);
    auto* polygon = new CJRXPolygon;
    const int idx[4] = {0, 1, 2, 3};
    polygon->SetIndices(idx, 4);
    jrx.AddPolygon(polygon);
    ASSERT_TRUE(jrx.SaveFile(FromQString(Path("mark.jrx"))));

    const auto data = Files({Path("mark.jrx"), Png("a.png")});
    const CPoint at(300, 300);
    ASSERT_TRUE(DragAndDrop(*data, at));
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0]->GetKind(), kvoSymbol::KIND);
    const RECT r = Bounds(live[0]);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 80);
    EXPECT_EQ(live[0]->GetLineDraw()->GetStyle(), UINT(PS_NULL));
    EXPECT_NEAR(Centre(live[1]).x, Logical(at).x + 50, 1) << "a symbol moves the point on";
}

// Under X11 the other program may have ended its drag by the drop and
// answer late or never: its list is read once, when the drag comes in, and
// the drop takes the files the drag brought, whatever the data says then.
class ReadCounted : public QMimeData {
public:
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }
    mutable int reads = 0;
    QList<QUrl> urls;
    bool gone = false;

protected:
    QVariant retrieveData(const QString&, QMetaType) const override
    {
        ++reads;
        return gone ? QVariant() : QVariant::fromValue(QVariantList(urls.begin(), urls.end()));
    }
};

TEST_F(Drop, TheDropTakesTheFilesTheDragBroughtWithoutAskingAgain)
{
    const CPoint at(300, 300);
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the list reads empty at the drop" : "the list still reads at the drop");
        const size_t before = Live().size();
        ReadCounted data;
        data.urls = {QUrl::fromLocalFile(Png("a.png"))};
        ASSERT_EQ(view->OnDragEnter(&data, at), DROPEFFECT_COPY);
        const int entered = data.reads;
        EXPECT_GT(entered, 0);
        EXPECT_EQ(view->OnDragOver(&data, CPoint(310, 320)), DROPEFFECT_COPY);
        data.gone = gone;
        ASSERT_TRUE(view->OnDrop(&data, at));
        EXPECT_EQ(data.reads, entered) << "the list was asked for again after the drag came in";
        EXPECT_EQ(Live().size(), before + 1);
        // A later drop of nothing does not bring them back.
        data.gone = true;
        EXPECT_FALSE(view->OnDrop(&data, at));
        EXPECT_EQ(Live().size(), before + 1);
    }
}

// Held in the band along an edge, a drag scrolls the page that way until it
// leaves the band.
TEST_F(Drop, ADragAlongTheEdgeScrolls)
{
    view->SetZoom(400);
    QScrollBar* vertical = view->GetScrollBarCtrl(1);
    vertical->setValue(vertical->maximum() / 2);
    const int start = vertical->value();
    const auto data = Files({Png("a.png")});
    const CPoint bottom(view->viewport()->width() / 2, view->viewport()->height() - 3);
    ASSERT_EQ(view->OnDragEnter(data.get(), bottom), DROPEFFECT_COPY);
    view->OnDragOver(data.get(), bottom);
    QTest::qWait(300);
    const int scrolled = vertical->value();
    EXPECT_GT(scrolled, start);
    view->OnDragOver(data.get(), CPoint(bottom.x, bottom.y / 2));
    QTest::qWait(200);
    EXPECT_EQ(vertical->value(), scrolled) << "out of the band it stops";
    view->OnDragLeave();
}

TEST(CatalogRecord, ThePicturePathMustEndWithinTheBytes)
{
    const struct {
        QByteArray bytes;
        bool taken;
        size_t fields;
    } rows[] = {
        {QByteArray("/p/a.png\0name\0price\0", 20), true, 3},
        {QByteArray("/p/a.png\0name", 13), true, 1},
        {QByteArray("/p/a.png", 8), false, 0},
        {QByteArray(), false, 0},
    };
    for (const auto& row : rows) {
        qelCatalogRecord record;
        EXPECT_EQ(ParseCatalogRecord(row.bytes.constData(), size_t(row.bytes.size()), record), row.taken);
        EXPECT_EQ(record.fields.size(), row.fields);
    }
}

// Without the catalogue layout a record is not taken at all.
TEST_F(Drop, RecordsWaitForTheCatalogueLayout)
{
    const auto data = Record(QByteArray("/p/a.png\0", 9));
    EXPECT_EQ(view->OnDragEnter(data.get(), CPoint(100, 100)), DROPEFFECT_NONE);
    EXPECT_FALSE(view->OnDrop(data.get(), CPoint(100, 100)));
    EXPECT_TRUE(Live().empty());
}

// A plain drop hands the record to the layout at the point; with Ctrl the
// feedback is the picture's rectangle and only the picture is inserted,
// with nothing left selected.
// The catalogue's own layout builds the item's objects with pictures of the
// document's pool: a drag that only passes over the page lets them go when
// it leaves, not when the view goes after the document.
TEST_F(Drop, APassingCatalogueDragKeepsNoObjectsOfTheDocument)
{
    qelProductDataLayout layout;
    qelCatalogLayout* old = qelView::SetCatalogLayout(&layout);
    const QString picture = dir.path() + "/item.bmp";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "BMP"));
    QByteArray bytes = FromQString(picture).GetString();
    bytes += QByteArray("\0b\0A-1\0name\0e\0\0", 15);
    const auto data = Record(bytes);
    EXPECT_EQ(view->OnDragEnter(data.get(), CPoint(300, 260)), DROPEFFECT_COPY);
    EXPECT_EQ(view->GetDragPreviewList().GetCount(), 1);
    view->OnDragLeave();
    EXPECT_EQ(view->GetDragPreviewList().GetCount(), 0);
    qelView::SetCatalogLayout(old);
}

TEST_F(Drop, RecordsGoToTheLayoutOrGiveTheirPicture)
{
    FakeLayout layout;
    qelView::SetCatalogLayout(&layout);
    const QString png = Png("item.png");
    QByteArray bytes = FromQString(png).GetString();
    bytes += QByteArray("\0品名\0", 8);
    const auto data = Record(bytes);
    const CPoint at(300, 260);
    const POINT l = Logical(at);

    EXPECT_EQ(view->OnDragEnter(data.get(), at), DROPEFFECT_COPY);
    EXPECT_EQ(layout.built, 1);
    ASSERT_EQ(layout.lastFields.size(), 2u);
    EXPECT_EQ(ToQString(layout.lastFields[0]), png);
    RECT f = view->GetFeedbackRect();
    EXPECT_EQ(f.right - f.left, 1000);
    EXPECT_EQ(f.bottom - f.top, 600);
    EXPECT_EQ((f.left + f.right) / 2, l.x);
    g_ctrl = TRUE;
    view->OnDragOver(data.get(), at);
    f = view->GetFeedbackRect();
    EXPECT_EQ(f.right - f.left, 400);
    EXPECT_EQ(f.bottom - f.top, 300);
    ASSERT_TRUE(view->OnDrop(data.get(), at));
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0]->GetKind(), kPictureKind);
    EXPECT_NEAR(Centre(Live()[0]).x, l.x, 1);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(layout.inserted.empty());
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(Live().empty());

    g_ctrl = FALSE;
    ASSERT_TRUE(DragAndDrop(*data, at));
    ASSERT_EQ(layout.inserted.size(), 1u);
    EXPECT_EQ(layout.inserted[0].size(), 2u);
    EXPECT_EQ(layout.insertedAt[0].x, l.x);
    EXPECT_EQ(layout.insertedAt[0].y, l.y);

    // A picture path that runs past the record's bytes is never read.
    const QByteArray unterminated = FromQString(png).GetString();
    const auto bad = Record(unterminated);
    EXPECT_EQ(view->OnDragEnter(bad.get(), at), DROPEFFECT_NONE);
    g_ctrl = TRUE;
    EXPECT_FALSE(view->OnDrop(bad.get(), at));
    EXPECT_TRUE(Live().empty());
}

// Windows metafiles drop as pictures of their own size, read by content:
// one named for a drawing-exchange file too. A damaged one is skipped
// without a word like any unreadable picture.
TEST_F(Drop, MetafilesDropAsPicturesOfTheirSize)
{
    const std::vector<uint8_t> clip = ClipArtWmf();
    const QByteArray bytes(reinterpret_cast<const char*>(clip.data()), qsizetype(clip.size()));
    ASSERT_TRUE(WriteFileBytes(Path("art.wmf"), bytes));
    ASSERT_TRUE(WriteFileBytes(Path("cut.WMF"), bytes.left(bytes.size() / 2 + 1)));
    ASSERT_TRUE(WriteFileBytes(Path("site.DXF"), bytes));

    const auto one = Files({Path("art.wmf")});
    EXPECT_EQ(view->OnDragEnter(one.get(), CPoint(300, 250)), DROPEFFECT_COPY);
    EXPECT_EQ(view->GetDragPreviewList().GetCount(), 1) << "a metafile shows its outline while dragged";
    view->OnDragLeave();

    const auto data = Files({Path("art.wmf"), Path("cut.WMF"), Path("site.DXF")});
    const CPoint at(300, 250);
    const POINT l = Logical(at);
    ASSERT_TRUE(DragAndDrop(*data, at));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), 2u);
    for (size_t i = 0; i < live.size(); ++i) {
        auto* picture = static_cast<kvoImage*>(live[i]);
        ASSERT_TRUE(picture->GetImageDraw() && picture->GetImageDraw()->GetImage());
        EXPECT_TRUE(picture->GetImageDraw()->GetImage()->IsKindOf(CMetafileImage::GetThisClass()));
        // 1 x 0.75 inch: 96 x 72 pixels of the screen, in tenths of a millimetre.
        const RECT r = Bounds(picture);
        EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), 4.0 / 3.0, 0.02);
        EXPECT_NEAR(Centre(picture).x, l.x + 50 * long(i), 1) << "the damaged file did not move the point";
    }
}

// A catalogue record naming a metafile gives it as its picture with Ctrl.
TEST_F(Drop, ARecordsMetafileIsItsPicture)
{
    FakeLayout layout;
    qelCatalogLayout* old = qelView::SetCatalogLayout(&layout);
    const std::vector<uint8_t> clip = ClipArtWmf();
    const QByteArray bytes(reinterpret_cast<const char*>(clip.data()), qsizetype(clip.size()));
    for (const char* name : {"item.wmf", "item.dxf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteFileBytes(Path(name), bytes));
        QByteArray record = FromQString(Path(name)).GetString();
        record += QByteArray("\0品名\0", 8);
        const auto data = Record(record);
        g_ctrl = TRUE;
        ASSERT_TRUE(DragAndDrop(*data, CPoint(300, 260)));
        g_ctrl = FALSE;
        ASSERT_EQ(Live().size(), 1u);
        auto* picture = static_cast<kvoImage*>(Live()[0]);
        ASSERT_TRUE(picture->GetImageDraw() && picture->GetImageDraw()->GetImage());
        EXPECT_TRUE(picture->GetImageDraw()->GetImage()->IsKindOf(CMetafileImage::GetThisClass()));
        Run(ID_EDIT_UNDO);
        EXPECT_TRUE(Live().empty());
    }
    qelView::SetCatalogLayout(old);
}

} // namespace
