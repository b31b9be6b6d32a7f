// The tile view: layout, the click rules, listing folders of object files
// and drawing tiles from their pictures.

#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoRect.h"
#include "library/qelObjectPreviewView.h"
#include "library/qelOrderFile.h"
#include "platform/image/CDib.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The caller gets a raw pointer from new. WriteObject puts it in a unique_ptr, while the AddItem
// calls hand it to the view and do not delete it here.
kvoRect* Rect(LONG l, LONG t, LONG r, LONG b)
{
    const RECT rc{l, t, r, b};
    return new kvoRect(&rc, nullptr, 0x301);
}

// Serves as the widget around the view and as the receiver of its callbacks, which it records for
// the tests to check.
struct Owner : QWidget, qelObjectPreviewOwner {
    std::vector<kvoGraphicObject*> drags;
    std::vector<QPoint> rightClicks;
    QByteArray dropped;
    // With this kind right clicks reach the owner. ClickRules changes it to 1023 to see them stop.
    int kind = 1021;
    BOOL BeginDrag(kvoGraphicObject* object, int count) override
    {
        EXPECT_EQ(count, 1);
        drags.push_back(object);
        return TRUE;
    }
    void OnPreviewRightClick(QPoint at) override { rightClicks.push_back(at); }
    void OnExplorerDrop(const QByteArray& bytes, QPoint) override { dropped = bytes; }
    int GetPaletteKind() const override { return kind; }
};

// A view whose client area is exactly width x height pixels.
struct Fixture {
    Owner owner;
    // Members are initialised in declaration order, so owner has to stay above view, whose
    // constructor takes its address.
    qelObjectPreviewView* view = new qelObjectPreviewView(&owner);
    explicit Fixture(int width, int height = 400)
    {
        // A frame or visible scroll bars would take pixels from the viewport and shift the column
        // counts. Hidden bars still hold the scroll position, which the scrolling test reads.
        view->setFrameStyle(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->SetTileSize(100, 100);
        view->resize(width, height);
        owner.resize(width, height);
        // Hidden, the view's client area keeps its first size.
        owner.show();
    }
    // The objects grow wider by 50 each while the tiles stay 100 wide, so layout must go by the
    // tile size. Captions are the indices.
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            view->AddItem(Rect(0, 0, 100 + 50 * i, 100), std::to_string(i).c_str());
    }
    QPoint Centre(int i) const { return view->GetSampleRect(i).center(); }
    // The events go to the viewport, which is where a scroll area gets its mouse input, so
    // positions are in viewport coordinates.
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(view->viewport(), button, {}, at);
        QTest::mouseRelease(view->viewport(), button, {}, at);
    }
};

TEST(ObjectPreviewView, TilesAreLaidOutInRowsForTheClientWidth)
{
    // No gap is needed right of the last column: at 240 the second tile spans 140 to 240 and fits
    // exactly. At 479 a fourth tile would end at 480, one pixel too far, so three columns remain.
    // A width of 50 still gets one column.
    struct Case {
        int width, tiles, columns;
    };
    // One step is a gap of 20 and a tile of 100.
    for (const Case& c : {Case{50, 3, 1}, Case{240, 5, 2}, Case{360, 7, 3}, Case{479, 4, 3}}) {
        SCOPED_TRACE(c.width);
        Fixture f(c.width);
        f.Fill(c.tiles);
        // Division rounded up: 5 tiles in 2 columns give (5 + 1) / 2 = 3 rows.
        const int rows = (c.tiles + c.columns - 1) / c.columns;
        for (int i = 0; i < c.tiles; ++i) {
            const RECT r = f.view->GetItem(i)->m_rect;
            EXPECT_EQ(r.left, 20 + (i % c.columns) * 120);
            EXPECT_EQ(r.top, 20 + (i / c.columns) * 120);
            EXPECT_EQ(r.right - r.left, 100);
            // The caption is the tile's bottom strip.
            EXPECT_EQ(f.view->GetItem(i)->m_captionRect.bottom, r.bottom);
        }
        // The expected width follows the last row, not the widest one. For 7 tiles in 3 columns
        // there are 3 rows with 7 - 6 = 1 tile in the last, so the size is 140 by 400.
        const int lastRow = c.tiles - (rows - 1) * c.columns;
        EXPECT_EQ(f.view->GetScrollSize(), QSize(20 + lastRow * 120, 20 + rows * 120 + 20));
    }
}

TEST(ObjectPreviewView, ClickRules)
{
    Fixture f(480);
    f.Fill(3);
    // Kept as a pointer, so the checks below compare the very object and not an equal one.
    kvoGraphicObject* second = f.view->GetItem(1)->m_pObject;
    // Nothing selected yet: the first click only selects.
    f.Click(f.Centre(1));
    EXPECT_EQ(f.view->GetSelectedIndex(), 1);
    EXPECT_TRUE(f.owner.drags.empty());
    // Between tiles: the selection stays and nothing is dragged.
    f.Click(QPoint(5, 5));
    EXPECT_EQ(f.view->GetSelectedIndex(), 1);
    EXPECT_TRUE(f.owner.drags.empty());
    // Now a click on a tile starts its drag through the owner.
    f.Click(f.Centre(1));
    ASSERT_EQ(f.owner.drags.size(), 1u);
    EXPECT_EQ(f.owner.drags[0], second);
    EXPECT_EQ(f.view->GetSelectedObject(), second);
    // A right click selects, tells the owner where, and never drags.
    f.Click(f.Centre(2), Qt::RightButton);
    EXPECT_EQ(f.view->GetSelectedIndex(), 2);
    ASSERT_EQ(f.owner.rightClicks.size(), 1u);
    EXPECT_EQ(f.owner.rightClicks[0], f.Centre(2));
    EXPECT_EQ(f.owner.drags.size(), 1u);
    // The floor-plan palette gets no right clicks.
    f.owner.kind = 1023;
    f.Click(f.Centre(0), Qt::RightButton);
    // Still the one click from before the kind changed.
    EXPECT_EQ(f.owner.rightClicks.size(), 1u);
    // A picker does not drag.
    f.view->m_bDragOnClick = FALSE;
    f.Click(f.Centre(0));
    EXPECT_EQ(f.owner.drags.size(), 1u);
    EXPECT_EQ(f.view->GetSelectedIndex(), 0);
}

TEST(ObjectPreviewView, SelectionAndScrolling)
{
    // One column of six tiles is 20 + 6 * 120 + 20 = 760 high. In a view of 300 that leaves 460 to
    // scroll, enough to bring tile 3, whose top is 380, right to the upper edge.
    Fixture f(140, 300);
    f.Fill(6);
    ASSERT_TRUE(f.view->SetSelection(2));
    // An index outside the list returns null and leaves the selection alone. A valid one returns
    // the item.
    EXPECT_FALSE(f.view->SetSelection(-1));
    EXPECT_FALSE(f.view->SetSelection(6));
    EXPECT_EQ(f.view->GetSelectedIndex(), 2);
    EXPECT_EQ(f.view->SetSelection(4), f.view->GetItem(4));
    EXPECT_EQ(f.view->GetSelectedIndex(), 4);

    f.view->ScrollToItem(3);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), f.view->GetItem(3)->m_rect.top);
    // One past the last item, so the scroll position must stay where it was.
    f.view->ScrollToItem(6);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), f.view->GetItem(3)->m_rect.top);
    // After scrolling, clicks go by the scrolled position.
    EXPECT_EQ(f.view->HitTest(QPoint(70, 50)), 3);

    // Both tiles fit in one row well under 800 high, so there is nothing to scroll and the value
    // stays 0.
    Fixture tall(480, 800);
    tall.Fill(2);
    tall.view->ScrollToItem(1);
    EXPECT_EQ(tall.view->verticalScrollBar()->value(), 0);
}

class PreviewFolder : public ::testing::Test {
protected:
    // The folder on disk outlives each fixture object, so it is removed and made anew before every
    // test. BRINKELT_ROOT must name a writable folder.
    void SetUp() override
    {
        doc.Initialize();
        dir = QString::fromLocal8Bit(std::getenv("BRINKELT_ROOT")) + "/palette";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        folder = CStringFromUtf8(dir.toStdString());
    }
    void WriteObject(const char* utf8Name, LONG width, CDib* preview = nullptr)
    {
        // Freed when the helper returns, so the object needs to live just for the write.
        std::unique_ptr<kvoRect> rect(Rect(0, 0, width, 200));
        const CString path = JoinPath(folder, CStringFromUtf8(utf8Name) + ".dmv");
        ASSERT_TRUE(WriteObjectFile(path, rect.get(), &doc, "t", "t", preview));
    }
    std::vector<std::string> Names(const qelObjectPreviewView& view)
    {
        std::vector<std::string> out;
        for (int i = 0; i < view.GetItemCount(); ++i)
            out.push_back(Cp932ToUtf8(view.GetItem(i)->m_strName.str()));
        return out;
    }
    kvoDocument doc;
    QString dir;
    CString folder;
};

TEST_F(PreviewFolder, ListsObjectFilesByNameOrByTheOrderFile)
{
    WriteObject("ア", 300);
    WriteObject("ｱ", 400);
    WriteObject("b", 500);
    // It has the right extension but unreadable contents, so both ways of listing must leave it
    // out.
    QFile junk(dir + "/damaged.dmv");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an object file");
    junk.close();

    Fixture f(480);
    f.view->SetDocument(&doc);
    ASSERT_TRUE(f.view->ListFolder(folder));
    // Half-width kana come before full-width ones, and the damaged file has no tile.
    EXPECT_EQ(Names(*f.view), (std::vector<std::string>{"b", "ｱ", "ア"}));
    EXPECT_EQ(f.view->GetFolder(), folder);
    // Tiles take the pictures stored in the files.
    EXPECT_EQ(f.view->GetItem(0)->m_pPicture->GetWidth(), 60);

    // Five names yield three tiles: "gone" has no file, "damaged" cannot be read, and the repeated
    // name gets a tile each time. Files not named here are not shown.
    ASSERT_TRUE(WriteOrderFile(JoinPath(folder, kOrderFileName),
                               {CStringFromUtf8("ア"), CString("gone"), CString("damaged"), CString("b"),
                                CStringFromUtf8("ア")}));
    ASSERT_TRUE(f.view->ListOrderedFolder(folder));
    EXPECT_EQ(Names(*f.view), (std::vector<std::string>{"ア", "b", "ア"}));

    // The tiles' order goes back to the file as it stands.
    f.view->RemoveItem(2);
    const CString written = JoinPath(folder, "written.txt");
    ASSERT_TRUE(f.view->WriteOrderFile(written));
    QFile back(QString::fromStdString(Cp932ToUtf8(written.str())));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // Names are written without extension, in code page 932. The skipped names do not come back,
    // since the list is made from the tiles.
    EXPECT_EQ(back.readAll().toStdString(), Utf8ToCp932("ア") + "\r\nb\r\n");

    EXPECT_FALSE(f.view->ListFolder(nullptr));
    EXPECT_FALSE(f.view->ListFolder(JoinPath(folder, "empty")));
    // After the two refused listings, the null folder and the missing one, the earlier tiles are
    // gone too.
    EXPECT_EQ(f.view->GetItemCount(), 0);
}

TEST_F(PreviewFolder, TilesAreDrawnFromTheirPictures)
{
    Fixture f(480);
    f.view->AddItem(Rect(0, 0, 400, 400), "一番目の長い名前の図形です");
    f.view->AddItem(Rect(0, 0, 400, 100), "b");
    qelObjectPreviewItem* first = f.view->GetItem(0);
    ASSERT_TRUE(first->m_pPicture);
    // A square object gets a square picture.
    EXPECT_EQ(first->m_pPicture->GetWidth(), f.view->GetItem(0)->m_pPicture->GetHeight());
    const QImage picture = first->m_pPicture->ToImage();
    int marked = 0;
    // Counts pixels darker than mid-grey, as a drawn outline would leave them.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            marked += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(marked, 20) << "a rendered tile is not blank";

    f.view->SetSelection(1);
    f.owner.show();
    const QImage shot = f.view->viewport()->grab().toImage();
    const QRect tile = f.view->GetSampleRect(1);
    // The selected tile has a red edge, sampled on its left side halfway down. The unselected tile
    // must not be red at the same place.
    EXPECT_EQ(QColor(shot.pixel(tile.left(), tile.center().y())), QColor(255, 0, 0));
    EXPECT_NE(QColor(f.view->viewport()->grab().toImage().pixel(f.view->GetSampleRect(0).left(),
                                                               f.view->GetSampleRect(0).center().y())),
              QColor(255, 0, 0));
    // The caption strip holds text.
    const QRect caption = f.view->GetSampleRect(0).adjusted(0, 100 - f.view->m_nCaptionHeight, 0, 0);
    int ink = 0;
    // One pixel row through the middle of the strip is enough to cross the letters.
    for (int x = caption.left(); x <= caption.right(); ++x)
        ink += qGray(shot.pixel(x, caption.center().y())) < 128;
    EXPECT_GT(ink, 3);
}

TEST(ObjectPreviewView, DropsOfExplorerDataGoToTheOwnerAndFileListsChangeNothing)
{
    Fixture f(480);
    f.Fill(1);
    QMimeData explorer;
    explorer.setData(kExplorerFormat, QByteArray("record"));
    // Events are built by hand and sent to the viewport, so no real drag is needed. Qt delivers a
    // drop only after an accepted enter, hence both are checked.
    QDragEnterEvent enter(QPoint(30, 40), Qt::CopyAction, &explorer, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(30, 40), Qt::CopyAction, &explorer, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.view->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(f.owner.dropped, QByteArray("record"));

    // Emptied so that the last check can tell whether the file drop reached the owner.
    f.owner.dropped.clear();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.dmv")});
    QDragEnterEvent fileEnter(QPoint(30, 40), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.view->viewport(), &fileEnter);
    EXPECT_TRUE(fileEnter.isAccepted());
    QMimeData other;
    other.setText("text");
    QDragEnterEvent otherEnter(QPoint(30, 40), Qt::CopyAction, &other, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.view->viewport(), &otherEnter);
    EXPECT_FALSE(otherEnter.isAccepted());
    QDropEvent fileDrop(QPointF(30, 40), Qt::CopyAction, &files, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.view->viewport(), &fileDrop);
    // A file list is accepted on entering and on dropping, yet the owner gets no bytes and the one
    // tile stays alone. Plain text is refused at the start.
    EXPECT_TRUE(fileDrop.isAccepted());
    EXPECT_TRUE(f.owner.dropped.isEmpty());
    EXPECT_EQ(f.view->GetItemCount(), 1);
}

} // namespace
