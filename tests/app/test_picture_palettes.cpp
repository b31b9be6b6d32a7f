// The product-parts and perspective palettes against a data root of our
// own: which picture files become tiles and in which order, their captions
// and descriptions, the drop of a tile onto the page, and what the palettes
// leave alone (right clicks, catalogue drops, the palette switch).
#include "propbars/PropBarsTestSupport.h"

#include "app/qelApp.h"
#include "app/qelPartsToolBar.h"
#include "app/qelPerszuToolBar.h"
#include "app/qelSymbolToolBar.h"
#include "drawing/view/kvoShapeTool.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThreadPool>

#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace {

CString U(const char* utf8) { return CStringFromUtf8(utf8); }
std::string Utf8(const CString& s) { return ToQString(s).toStdString(); }
bool FileExistsAt(const CString& path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Adds a temporary common data folder and the two picture palettes to BarSession. A test fills the
// folder first, then opens a palette by giving the view its tool, since the tiles are listed when
// the bar opens.
class PicturePalettes : public BarSession {
protected:
    void SetUp() override
    {
        BarSession::SetUp();
        ASSERT_TRUE(dir.isValid());
        common = FromQString(dir.path()) + "/common/";
        app.m_strCommonDataFolder = common;
        RegisterPictureToolBars();
    }
    void TearDown() override
    {
        // Another tool replaces the picture palette before its maker is taken away and before the
        // base class tears down the session.
        Pick('S');
        ShowBar();
        SetDialogBarMaker("qelPartsToolBar", nullptr);
        SetDialogBarMaker("qelPerszuToolBar", nullptr);
        BarSession::TearDown();
    }

    CString Folder(const char* name) { return JoinPath(common, U(name)); }
    // A null format lets QImage choose one by the file's suffix. The folder is made on demand, so
    // a test need not create it first.
    void Picture(const CString& folder, const char* file, const char* format = nullptr, int w = 30, int h = 20)
    {
        ASSERT_TRUE(CreateFolderTree(folder));
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(ToQString(JoinPath(folder, U(file))), format));
    }
    void Text(const CString& folder, const char* file, const char* utf8)
    {
        QFile f(ToQString(JoinPath(folder, U(file))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf8);
    }

    qelPictureToolBar* Open(kvoMouseTool* tool)
    {
        // The old tool is cleared first, so the new one is set from a state with no tool.
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(tool);
        ShowBar();
        // The cast gives null when another kind of bar came up. WaitForTiles accepts null, and the
        // tests assert on the returned pointer.
        auto* bar = dynamic_cast<qelPictureToolBar*>(Bar());
        WaitForTiles(bar);
        return bar;
    }
    // JPEG tiles come as other threads read their files.
    static void WaitForTiles(qelPictureToolBar* bar)
    {
        QElapsedTimer waited;
        waited.start();
        // Events have to be processed while waiting, as the listing goes on in this thread's event
        // loop as well. Each round takes at most about 5 ms, and after 20 seconds the wait is
        // given up and the expectation below fails.
        while (bar && bar->IsListing() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_FALSE(bar && bar->IsListing()) << "the tiles never all came";
    }
    qelPictureToolBar* OpenParts() { return Open(new kvoPartsTool(view.get())); }
    qelPictureToolBar* OpenPerspective() { return Open(new kvoPerszuTool(view.get())); }

    static std::vector<std::string> Tiles(qelPictureToolBar* bar)
    {
        std::vector<std::string> out;
        for (int i = 0; i < bar->GetPreview()->GetItemCount(); ++i)
            out.push_back(Utf8(bar->GetPreview()->GetItem(i)->m_strName));
        return out;
    }
    // "none" means the bar has no description field at all, as for the perspective palette; an
    // empty string means the field is there without text.
    static std::string Description(qelPictureToolBar* bar)
    {
        auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(bar, 1214));
        return edit ? edit->toPlainText().toStdString() : "none";
    }

    QTemporaryDir dir;
    qelApp app;
    CString common;
};

TEST_F(PicturePalettes, PartsListBitmapsThenJpegsWithTheirDescriptions)
{
    // The files are made out of order to show the sorting. Bitmaps come first, then JPEGs without
    // regard to case: b, B2, c, where plain character order would put B2 before b. The PNG and the
    // two files that are no pictures give no tile.
    const CString parts = Folder("商品画像");
    Picture(parts, "c.jpeg", "JPG");
    Picture(parts, "b.jpg", "JPG");
    Picture(parts, "B2.JPG", "JPG");
    Picture(parts, "a.bmp", "BMP");
    Picture(parts, "z.png", "PNG");
    Text(parts, "broken.bmp", "not a picture");
    Text(parts, "broken.jpg", "not a picture either");
    Text(parts, "a.txt", "キッチン\n");
    Text(parts, "c.txt", "説明C");
    // Catches an extension cut at a fixed length: taking four characters off "c.jpeg" leaves "c."
    // and would lead to this file instead of c.txt.
    Text(parts, "c..txt", "wrong");

    qelPictureToolBar* bar = OpenParts();
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->GetClassName(), "qelPartsToolBar");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(Tiles(bar), (std::vector<std::string>{"a", "b", "B2", "c"}));
    EXPECT_EQ(Utf8(bar->GetShownFolder()), Utf8(parts) + "/");
    // The first tile selected and described.
    EXPECT_EQ(bar->GetPreview()->GetSelectedIndex(), 0);
    EXPECT_EQ(Description(bar), "キッチン\n");
    // A click on a tile selects it, starts a drag and shows its description;
    // let go on the bar, the drag ends there.
    const struct {
        int tile;
        const char* shown;
    } rows[] = {{3, "説明C"}, {1, "b"}, {0, "キッチン\n"}};
    for (const auto& r : rows) {
        QWidget* tiles = bar->GetPreview()->viewport();
        // The press goes to the viewport, as item rectangles are in its coordinates and a scroll
        // area gets its mouse events there.
        const QPointF at = bar->GetPreview()->GetSampleRect(r.tile).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, tiles->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tiles, &press);
        EXPECT_TRUE(bar->IsDragging()) << r.tile;
        EXPECT_EQ(bar->GetPreview()->GetSelectedIndex(), r.tile);
        EXPECT_EQ(Description(bar), r.shown) << r.tile;
        // Ends the drag before the next press, so that each row starts without one.
        bar->EndDrag(QPoint(2, 2));
    }

    // Not the palette bar to anyone asking for it.
    qelPaletteBarServices services;
    EXPECT_EQ(CurrentPaletteBar(), nullptr);
    EXPECT_FALSE(services.IsSymbolToolBar(reinterpret_cast<CWnd*>(static_cast<QWidget*>(bar))));

    // A right click on a tile opens nothing.
    QWidget* tiles = bar->GetPreview()->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), tiles->mapToGlobal(QPointF(20, 20)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(tiles, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), tiles->mapToGlobal(QPointF(20, 20)),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tiles, &release);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Closing leaves the tiles' order in the folder.
    Pick('S');
    ShowBar();
    std::vector<CString> order;
    ASSERT_TRUE(ReadOrderFile(JoinPath(parts, kOrderFileName), order));
    std::vector<std::string> names;
    for (const CString& n : order)
        names.push_back(Utf8(n));
    // The stored names carry no extension and keep the order of the tiles shown.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "B2", "c"}));
}

// The window's painting shares large fills and scalings out to Qt's global
// thread pool and waits for them: the JPEG files were read on that pool, and
// every paint waited until the last file was read.
TEST_F(PicturePalettes, PartsListingLeavesQtsThreadPoolToThePainting)
{
    const CString parts = Folder("商品画像");
    ASSERT_TRUE(CreateFolderTree(parts));
    // Noise, so that each file takes the reading threads a while.
    QImage noise(1600, 1200, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run. Noise compresses badly, so the files
    // stay large and slow to decode.
    std::minstd_rand random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            row[x] = 0xff000000u | uint32_t(random());
    }
    const QString first = ToQString(JoinPath(parts, U("p000.jpg")));
    ASSERT_TRUE(noise.save(first, "JPG"));
    QThreadPool* pool = QThreadPool::globalInstance();
    // More files than the pool has threads: with 8 threads it makes 33, so reading on that pool
    // would keep all of its threads busy when the test asks for one.
    const int files = 4 * pool->maxThreadCount() + 1;
    for (int i = 1; i < files; ++i) {
        const QString name = ToQString(parts) + QString::asprintf("/p%03d.jpg", i);
        // Hard links give the same picture many names without encoding or storing it again. They
        // need both names on one file system, which holds as they share a folder.
        ASSERT_EQ(link(first.toLocal8Bit().constData(), name.toLocal8Bit().constData()), 0);
    }

    // Opened by hand and not through Open(), which would wait until the listing is over; the check
    // below has to happen in the middle of it.
    view->SetCurrentTool(new kvoPartsTool(view.get()));
    ShowBar();
    auto* bar = dynamic_cast<qelPictureToolBar*>(Bar());
    ASSERT_NE(bar, nullptr);
    // Without this a finished listing would leave the pool free in any case, and the next check
    // would show nothing.
    EXPECT_TRUE(bar->IsListing());
    // tryStart refuses when no thread is available and does not queue the task, so true means that
    // a thread of the pool was free at this moment.
    EXPECT_TRUE(pool->tryStart([] {})) << "a paint would wait for the files to be read";
    pool->waitForDone();
    WaitForTiles(bar);
    EXPECT_EQ(bar->GetPreview()->GetItemCount(), files);
}

// The JPEG and the text file are there to be passed over: item 1 is 外観, whose text file lies
// beside it, and still its title stays empty.
TEST_F(PicturePalettes, PerspectiveListsBitmapsOnlyWithoutDescriptions)
{
    const CString perspective = Folder("パース図");
    Picture(perspective, "パース図.bmp", "BMP");
    Picture(perspective, "外観.bmp", "BMP");
    Picture(perspective, "x.jpg", "JPG");
    Text(perspective, "外観.txt", "ignored");
    qelPictureToolBar* bar = OpenPerspective();
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->GetClassName(), "qelPerszuToolBar");
    EXPECT_EQ(Tiles(bar), (std::vector<std::string>{"パース図", "外観"}));
    EXPECT_EQ(Description(bar), "none");
    EXPECT_TRUE(bar->GetPreview()->GetItem(1)->m_strTitle.IsEmpty());
    EXPECT_EQ(bar->GetPreview()->GetSelectedIndex(), 0);
}

TEST_F(PicturePalettes, AnEmptyOrMissingFolderGivesNoTilesAndNoSelection)
{
    // The missing folder has to come first, since the second round creates it. Picking another
    // tool at the end closes the palette, so the next round lists anew.
    for (bool made : {false, true}) {
        SCOPED_TRACE(made ? "empty folder" : "no folder");
        if (made)
            ASSERT_TRUE(CreateFolderTree(Folder("商品画像")));
        qelPictureToolBar* bar = OpenParts();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetPreview()->GetItemCount(), 0);
        // With no tile there is nothing to select, so the index is -1 and not 0, and the
        // description is empty though its field exists.
        EXPECT_EQ(bar->GetPreview()->GetSelectedIndex(), -1);
        EXPECT_EQ(Description(bar), "");
        Pick('S');
        ShowBar();
    }
}

TEST_F(PicturePalettes, ATileDroppedOnThePageIsOneImageObjectAndOneUndoStep)
{
    Picture(Folder("商品画像"), "a.bmp", "BMP", 40, 20);
    Picture(Folder("パース図"), "v.bmp", "BMP", 40, 20);
    host.area.move(view->geometry().right() + 50, 0);
    for (bool parts : {true, false}) {
        SCOPED_TRACE(parts ? "parts" : "perspective");
        qelPictureToolBar* bar = parts ? OpenParts() : OpenPerspective();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->GetPreview()->GetItemCount(), 1);
        kvoGraphicObject* tile = bar->GetPreview()->GetItem(0)->m_pObject;
        // Drag points are given in the bar's coordinates, while the tests think in pixels of the
        // page view. The way over global coordinates joins the two, and the results may well lie
        // outside the bar.
        const auto barPointAt = [&](QPoint pixel) {
            return bar->mapFromGlobal(view->viewport()->mapToGlobal(pixel));
        };
        const size_t before = Objects().size();
        const int steps = UndoSteps();
        const struct {
            const char* what;
            QPoint point;
            size_t added;
        } cases[] = {
            {"on the bar", QPoint(5, 5), 0},
            {"beside the view", barPointAt(QPoint(-40, 10)), 0},
            {"on the page", barPointAt(QPoint(300, 200)), 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(bar->BeginDrag(tile, 1));
            // The drag first passes over the page in each case, so the first two show that only
            // the place of the drop counts, not where the drag has been.
            bar->DragFeedback(barPointAt(QPoint(100, 100)));
            bar->EndDrag(c.point);
            EXPECT_FALSE(bar->IsDragging());
            EXPECT_EQ(Objects().size(), before + c.added);
            EXPECT_EQ(UndoSteps(), steps + int(c.added));
        }
        kvoGraphicObject* copy = Objects().back();
        // The page gets an object of its own; the tile's object stays with the palette, which is
        // used again afterwards.
        EXPECT_NE(copy, tile);
        EXPECT_EQ(copy->GetKind(), DWORD(0x103));
        EXPECT_EQ(view->GetSelectedCount(), 1);
        // The same viewport pixel as the last drop, turned into page coordinates. The picture is
        // centred on the drop point, with 2 units left for rounding.
        POINT target{300, 200};
        CPoint logical;
        view->DeviceToLogical(&logical, &target);
        const RECT r = Bounds(copy);
        EXPECT_NEAR((r.left + r.right) / 2, logical.x, 2);
        EXPECT_NEAR((r.top + r.bottom) / 2, logical.y, 2);
        // A single undo brings the count back to the start, which also gives the second palette
        // the same page to begin with.
        GetCareTaker().Undo();
        EXPECT_EQ(Objects().size(), before);
        // A catalogue record dropped on the tiles is not taken.
        bar->OnExplorerDrop(QByteArray("a.bmp\0b\0c\0d\0e\0f\0", 16), QPoint(5, 5));
        EXPECT_EQ(bar->GetPreview()->GetItemCount(), 1);
        // Refusing the record also means that no such folder is made under the common data.
        EXPECT_FALSE(FileExistsAt(JoinPath(common, U("お気に入り"))));
        Pick('S');
        ShowBar();
    }
}

} // namespace
