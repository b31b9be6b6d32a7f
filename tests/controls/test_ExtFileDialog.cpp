// The picture-file dialog "画像ファイルを開く": which names a type accepts,
// where a picture goes in its cell, captions, order, keys, and the dialog
// itself offscreen on a folder of small pictures.

#include "../EmfWriter.h"
#include "../WmfWriter.h"
#include "../app/PictureFiles.h"
#include "controls/CExtFileDialog.h"
#include "controls/COwnerDrawListBox.h"
#include "drawing/view/kvoRectToolTip.h"
#include "platform/image/CDibImage.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <zlib.h>

namespace {

// Each type is a description and its patterns, both ended by '|', and types are counted from 1:
// index 1 takes all five extensions, 2 is BMP, 3 JPG, 4 TIF and 5 PNG. MakeExplorer lists its
// filters in the same order, so a change here must be made there too.
const CString kFilter = "貼り付けられるすべてのファイル|*.BMP;*.WMF;*.JPG;*.TIF;*.PNG|"
                        "ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ(*.BMP)|*.BMP|JPEGﾌｧｲﾙ(*.JPG)|*.JPG|"
                        "TIFFﾌｧｲﾙ(*.TIF)|*.TIF|PNGﾌｧｲﾙ(*.PNG)|*.PNG|"_sj;

// Matching goes by the filter text alone and ignores case. The extension passed in is the last
// four characters of a name, so a file ending in ".jpeg" arrives as "jpeg", which equals no ".JPG"
// pattern and is refused.
TEST(ExtFileDialogRules, MatchesFilterComparesTheLastFourCharacters)
{
    // Sixteen six-byte patterns fill 96 bytes; the 99-byte cut keeps "*.A" of the seventeenth.
    std::string many = "多い|";
    // The zero put before numbers below ten keeps every pattern at six bytes with its semicolon.
    // The cut at 99 bytes falls inside ".A16" only while that holds.
    for (int i = 0; i < 20; ++i)
        many += "*.A" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ";";
    many += "|";
    // "ポ" ends in the byte of '|': it must not end the description.
    const CString poster = "ポスター|*.PNG|その他|*.BMP|"_sj;
    // Indexes 0 and 6 lie just outside the five types of kFilter and must match nothing rather
    // than fall back to a neighbouring type.
    const struct {
        const char* filter;
        int index;
        const char* extension;
        bool matches;
    } cases[] = {
        {kFilter.GetString(), 1, ".PNG", true},   {kFilter.GetString(), 1, ".png", true},
        {kFilter.GetString(), 1, ".wmf", true},   {kFilter.GetString(), 1, "jpeg", false},
        {kFilter.GetString(), 3, ".JPG", true},   {kFilter.GetString(), 3, "jpeg", false},
        {kFilter.GetString(), 3, ".BMP", false},  {kFilter.GetString(), 2, ".bmp", true},
        {kFilter.GetString(), 5, ".PNG", true},   {kFilter.GetString(), 5, ".TIF", false},
        {kFilter.GetString(), 6, ".PNG", false},  {kFilter.GetString(), 0, ".PNG", false},
        {many.c_str(), 1, ".A00", true},          {many.c_str(), 1, ".A15", true},
        {many.c_str(), 1, ".A16", false},         {many.c_str(), 1, ".A19", false},
        {poster.GetString(), 1, ".PNG", true},    {poster.GetString(), 2, ".BMP", true},
        {poster.GetString(), 2, ".PNG", false},
    };
    // The result is compared with FALSE first, so that any nonzero BOOL counts as a match.
    for (const auto& c : cases)
        EXPECT_EQ(CExtFileDialog::MatchesFilter(c.index, c.filter, c.extension) != FALSE, c.matches)
            << c.index << " " << c.extension << " in " << Cp932ToUtf8(c.filter);
}

TEST(ExtFileDialogRules, APictureIsPlacedInTheBoxOfItsCell)
{
    // The box is 106 x 106 pixels at (2, 6) in the cell. 212 x 106 is halved to 106 x 53 and
    // centred: the 53 spare pixels give 26 above, so it runs from 32 to 85. 3000 x 2000 becomes
    // 106 x 70, with the fraction dropped, and starts at 6 + 18 = 24. A side of zero gives an
    // empty rectangle at the corner of the box.
    const struct {
        int w, h;
        bool metafile;
        CRect want;
    } cases[] = {
        {212, 106, false, CRect(2, 32, 108, 85)},  // wide: fitted to the width
        {106, 212, false, CRect(28, 6, 81, 112)},  // tall: fitted to the height
        {50, 25, true, CRect(2, 32, 108, 85)},     // a small metafile is enlarged
        {50, 25, false, CRect(30, 46, 80, 71)},    // a small bitmap keeps its size
        {106, 106, false, CRect(2, 6, 108, 112)},  // exactly the box
        {3000, 2000, false, CRect(2, 24, 108, 94)},
        {0, 20, false, CRect(2, 6, 2, 6)},         // nothing to draw
    };
    // The rectangle is written out by hand in the message so that a failure shows its four edges.
    for (const auto& c : cases) {
        const CRect r = ThumbnailPlacement(c.w, c.h, c.metafile);
        EXPECT_EQ(r, c.want) << c.w << " x " << c.h << (c.metafile ? " metafile" : "") << ": " << r.left << ","
                             << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(ExtFileDialogRules, ACaptionIsCutByWholeCharacters)
{
    // A fixed seven pixels a byte stands in for a real font, which makes the cuts the same on
    // every machine. The dots take 3 of the 15 bytes, so 12 are left for the name: twelve letters,
    // or six kana of two bytes. With one letter in front only five kana fit, 14 bytes in all,
    // because a sixth would make 16 bytes or 112 pixels.
    const auto bytes = [](const CString& s) { return 7 * s.GetLength(); };  // 15 bytes fit 106 pixels
    const struct {
        const char* utf8;
        const char* want;
    } cases[] = {
        {"a.png", "a.png"},
        {"abcdefghijklmnopqrstuvwxyz.png", "abcdefghijkl..."},
        // Two bytes at a time would cut "け" in half after ".jpeg" lost "eg" and "jp".
        {"あいうえおかきくけ.jpeg", "あいうえおか..."},
        {"aあいうえおかきく.png", "aあいうえお..."},
    };
    for (const auto& c : cases) {
        // The cut works on CP932 bytes, where each of these kana takes two, so the name is
        // converted before the call and back for the comparison. A kana cut in half would not
        // survive the way back.
        const CString cut = CutCaption(CString(Utf8ToCp932(c.utf8)), 106, bytes);
        EXPECT_EQ(Cp932ToUtf8(cut.GetString()), c.want) << c.utf8;
        EXPECT_LE(bytes(cut), 106) << c.utf8;
    }
}

TEST(ExtFileDialogRules, NamesAreSortedWithoutRegardToCase)
{
    // A plain byte order would put all capitals first, giving "A.png", "B.bmp", "C.jpg" before
    // "a.PNG". The two names that differ only in case come out in the reverse of their order here,
    // so a tie does not keep the input order.
    std::vector<CString> names = {"b.png", "A.png", "a.PNG", "C.jpg", "B.bmp"};
    CExtFileDialog::SortNames(names);
    const std::vector<CString> want = {"a.PNG", "A.png", "B.bmp", "b.png", "C.jpg"};
    EXPECT_EQ(names, want);
}

TEST(ExtFileDialogRules, KeysMoveTheSelectionByCellsAndRows)
{
    // Four cells make a row, so Up and Down move by 4, and the page keys do the same. A result of
    // -1 means that the selection stays: Down from 6 would be 10, which is outside ten cells, and
    // Left from 0 or Right from 9 does not wrap round. Keys that do not navigate also give -1.
    const struct {
        int key, index, count, target;
    } cases[] = {
        {Qt::Key_Up, 5, 10, 1},       {Qt::Key_Up, 2, 10, -1},     {Qt::Key_PageUp, 4, 10, 0},
        {Qt::Key_Down, 5, 10, 9},     {Qt::Key_Down, 6, 10, -1},   {Qt::Key_PageDown, 1, 10, 5},
        {Qt::Key_Left, 0, 10, -1},    {Qt::Key_Left, 4, 10, 3},    {Qt::Key_Right, 9, 10, -1},
        {Qt::Key_Right, 3, 10, 4},    {Qt::Key_Home, 7, 10, 0},    {Qt::Key_End, 2, 10, 9},
        {Qt::Key_A, 2, 10, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailKeyTarget(c.key, c.index, c.count), c.target) << c.key << " from " << c.index;
}

TEST(ExtFileDialogRules, RectangleTipsAreTakenBackByTheirArguments)
{
    // A tip is found again by what it was added with, not by a handle, so a caller has to keep the
    // rectangle it used.
    QWidget window;
    kvoRectToolTip tip(&window, {});
    const RECT a{0, 0, 10, 10}, b{20, 0, 30, 10};
    AddToolTipForRect(&tip, &window, "a", a, 1);
    AddToolTipForRect(&tip, &window, "b", b, 2);
    // Text, window and number belong to the first tip but the rectangle to the second. One
    // argument that differs is enough to refuse, and nothing may be removed.
    EXPECT_FALSE(RemoveToolTipForRect(&tip, &window, "a", b, 1));
    EXPECT_TRUE(RemoveToolTipForRect(&tip, &window, "a", a, 1));
    EXPECT_EQ(tip.GetToolCount(), 1);
    CString text;
    // The point lies in the rectangle just taken back, while the one below lies in the tip that
    // stays.
    EXPECT_FALSE(tip.TextAt(QPoint(5, 5), &text));
    EXPECT_TRUE(tip.TextAt(QPoint(25, 5), &text));
}

TEST(ExtFileDialogRules, AJpegIsDecodedNoLargerThanItsCellNeeds)
{
    // The decoder may shrink while it reads, which saves time and memory on large photographs, but
    // must leave enough pixels for the box.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.jpg");
    ASSERT_TRUE(WritePictureFile(path, 1600, 1200, "JPEG"));
    CJpegImage image;
    CSize full(0, 0);
    ASSERT_TRUE(image.ReadForBox(path.toLocal8Bit().constData(), CSize(106, 106), full));
    // The size in the file is reported apart from the size decoded, since the decoded image no
    // longer tells it. Here the decoded size is one eighth, 200 x 150, and both sides still cover
    // the 106 pixels of the box.
    EXPECT_EQ(full, CSize(1600, 1200));
    EXPECT_EQ(image.GetDimensions(), CSize(200, 150));
    // A small one needs all of its pixels.
    ASSERT_TRUE(WritePictureFile(path, 120, 90, "JPEG"));
    // Half of 120 x 90 would be 60 x 45, too few for a box of 106, so nothing is shrunk. The same
    // image object is used again and must not keep the first picture's size.
    ASSERT_TRUE(image.ReadForBox(path.toLocal8Bit().constData(), CSize(106, 106), full));
    EXPECT_EQ(image.GetDimensions(), CSize(120, 90));
}

// A folder of one picture of each kind, a damaged one, a huge one and a
// file of another type, and a dialog on it.
class ExtFileDialogTest : public ::testing::Test {
protected:
    // Seven of the eight files have a name the first type accepts. Sorted they are broken.jpg,
    // huge.png, photo.jpg, plan.wmf, scan.tif, Small.bmp and wide.png, and the tests below rely on
    // these positions. A file added here shifts their indexes, counts and rows.
    void SetUp() override
    {
        // The flag is static and outlasts a dialog, so each test starts from a known value
        // whatever ran before it.
        CExtFileDialog::SetPreviewFlag(true);
        ASSERT_TRUE(WritePictureFile(dir.filePath("wide.png"), 212, 106, "PNG", QColor(200, 30, 30)));
        ASSERT_TRUE(WritePictureFile(dir.filePath("Small.bmp"), 50, 25, "BMP", QColor(30, 30, 200)));
        ASSERT_TRUE(WritePictureFile(dir.filePath("photo.jpg"), 300, 200, "JPEG", QColor(30, 160, 30)));
        ASSERT_TRUE(WritePictureFile(dir.filePath("scan.tif"), 80, 120, "TIFF", QColor(160, 30, 160)));
        const std::vector<uint8_t> bytes = ClipArtWmf();
        ASSERT_TRUE(WriteFileBytes(dir.filePath("plan.wmf"),
                                   QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
        // The name alone decides whether a file is listed, so this one gets a cell although its
        // content cannot be decoded.
        ASSERT_TRUE(WriteFileBytes(dir.filePath("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not a picture")));
        // A PNG that claims 30000 x 30000 pixels and holds none.
        QByteArray huge("\x89PNG\r\n\x1a\n\0\0\0\x0DIHDR\0\0\x75\x30\0\0\x75\x30\x08\x02\0\0\0", 29);
        // A PNG checksum covers the type and the data of a chunk but not its length. The header
        // chunk starts after the 8 bytes of the signature, its length takes 4 more, and type and
        // data are 4 + 13 = 17 bytes. The loop then appends the checksum with its highest byte
        // first, as PNG stores it.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.constData() + 12), 17);
        for (int shift : {24, 16, 8, 0})
            huge += char((crc >> shift) & 0xFF);
        // An empty IDAT, so that the header reads as complete.
        huge += QByteArray("\0\0\0\0IDAT", 8);
        // With no data the checksum is taken over the four letters of the type alone.
        const uLong idat = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
        for (int shift : {24, 16, 8, 0})
            huge += char((idat >> shift) & 0xFF);
        ASSERT_TRUE(WriteFileBytes(dir.filePath("huge.png"), huge));
        ASSERT_TRUE(WriteFileBytes(dir.filePath("notes.txt"), "text"));
    }
    // A test that closes a dialog with the box unchecked leaves the flag off, which would hide the
    // pictures in whatever runs next in this process.
    void TearDown() override { CExtFileDialog::SetPreviewFlag(true); }

    // The caller owns the result and has to keep it while a dialog is attached to it. In the tests
    // it is declared before the dialog, so it is destroyed after it.
    std::unique_ptr<QFileDialog> MakeExplorer()
    {
        auto explorer = std::make_unique<QFileDialog>(nullptr, QString(), dir.path(),
                                                      QStringLiteral("貼り付けられるすべてのファイル (*.BMP *.WMF *.JPG *.TIF *.PNG)"));
        // Qt's own dialog is made of widgets, so the tests can find its edit box and grow or
        // shrink its window. A native one offers neither.
        explorer->setOption(QFileDialog::DontUseNativeDialog);
        // The filter given to the constructor is read back and stays first, so position n - 1 in
        // this list is type n of kFilter.
        QStringList filters = explorer->nameFilters();
        filters << "ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.BMP)" << "JPEGﾌｧｲﾙ (*.JPG)" << "TIFFﾌｧｲﾙ (*.TIF)" << "PNGﾌｧｲﾙ (*.PNG)";
        explorer->setNameFilters(filters);
        return explorer;
    }
    // The dialog has no explorer yet and lists nothing for the tests to read until Attach is
    // called, or DoModal runs it.
    std::unique_ptr<CExtFileDialog> MakeDialog()
    {
        return std::make_unique<CExtFileDialog>(TRUE, nullptr, nullptr, 0, kFilter.GetString(), nullptr, nullptr, 1);
    }
    static QStringList Names(COwnerDrawListBox* list)
    {
        QStringList names;
        for (int i = 0; i < list->GetItemCount(); ++i)
            names << ToQString(list->GetItem(i)->name);
        return names;
    }
    // A thumbnail counts as blank when it is null or when every sampled pixel equals the one at
    // the top left. Only every second pixel in each direction is looked at, which is enough for
    // these pictures, as each is many pixels wide and high.
    static bool Blank(const ThumbItem* item)
    {
        const QImage& t = item->thumbnail;
        if (t.isNull())
            return true;
        const QRgb background = t.pixel(0, 0);
        for (int y = 0; y < t.height(); y += 2)
            for (int x = 0; x < t.width(); x += 2)
                if (t.pixel(x, y) != background)
                    return false;
        return true;
    }

    // The folder is removed with the fixture, and each test gets a new one, so tests may delete
    // files or the folder itself.
    QTemporaryDir dir;
};

TEST_F(ExtFileDialogTest, TheGridShowsTheMatchingPicturesSortedFourToARow)
{
    // Nothing is shown in this test. Layout, names and the first row of pictures must be there
    // after Attach alone, without a paint event.
    auto explorer = MakeExplorer();
    auto dialog = MakeDialog();
    dialog->Attach(explorer.get());
    COwnerDrawListBox* list = dialog->GetList();
    EXPECT_EQ(GetDlgItem(dialog->GetTemplate(), CExtFileDialog::IDC_THUMBNAILS), list);
    EXPECT_EQ(GetDlgItem(dialog->GetTemplate(), CExtFileDialog::IDC_PREVIEW), dialog->GetPreviewBox());
    EXPECT_TRUE(dialog->GetPreviewBox()->isChecked());
    EXPECT_TRUE(dialog->GetPreviewBox()->isEnabled());
    // A Windows metafile is drawn by the metafile player.
    EXPECT_EQ(Names(list),
              QStringList({"broken.jpg", "huge.png", "photo.jpg", "plan.wmf", "scan.tif", "Small.bmp", "wide.png"}));
    // The range ends at the number of rows: seven pictures in rows of four make 2, twelve would
    // make 3 and a single one makes 1.
    EXPECT_EQ(list->GetScrollMax(), 2);
    for (int i = 0; i < list->GetItemCount(); ++i) {
        const QWidget* cell = list->GetItem(i)->cell;
        // Cells are 110 x 142 and step by 112 across and 146 down. Cell 5 is the second of the
        // second row, so it stands at (114, 146).
        EXPECT_EQ(cell->geometry(), QRect(i % 4 * 112 + 2, i / 4 * 146, 110, 142)) << i;
        EXPECT_EQ(cell->accessibleName(), Names(list)[i]);
        // The control number of a cell is its index in the list, so it has to follow the sorted
        // order.
        EXPECT_EQ(GetDlgCtrlID(cell), i);
        // The first row is drawn at once, the second when it is first painted.
        EXPECT_EQ(list->GetItem(i)->rendered, i < 4) << i;
    }
    // Unreadable and oversized pictures leave their cells blank.
    EXPECT_TRUE(Blank(list->GetItem(0)));
    EXPECT_TRUE(Blank(list->GetItem(1)));
    EXPECT_FALSE(Blank(list->GetItem(2)));
    EXPECT_FALSE(Blank(list->GetItem(3)));
    for (int i = 4; i < 7; ++i) {
        // These cells have never been painted, so they are rendered by hand before their pixels
        // are looked at.
        list->RenderThumbnail(list->GetItem(i));
        EXPECT_FALSE(Blank(list->GetItem(i))) << i;
    }

    // Five files give two rows, the second of one cell, and a range of 0 ... 2.
    QFile::remove(dir.filePath("broken.jpg"));
    QFile::remove(dir.filePath("huge.png"));
    // The path is the one already shown, and the folder must be read again all the same for the
    // two deleted files to go.
    dialog->OnFolderChange(FromQString(dir.path()));
    EXPECT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetScrollMax(), 2);
    EXPECT_EQ(list->GetItem(4)->cell->geometry().topLeft(), QPoint(2, 146));

    // Type 5 is PNG. Since huge.png was deleted above, one name is left.
    dialog->OnTypeChange(5);
    EXPECT_EQ(Names(list), QStringList({"wide.png"}));
    EXPECT_EQ(list->GetScrollMax(), 1);
}

TEST_F(ExtFileDialogTest, CellsPaintTheirPicturesWhenFirstShown)
{
    // Five more pictures and the seven of SetUp make twelve, three full rows, one more than the
    // window shows.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(WritePictureFile(dir.filePath(QStringLiteral("more%1.png").arg(i)), 40, 40, "PNG"));
    auto explorer = MakeExplorer();
    auto dialog = MakeDialog();
    dialog->Attach(explorer.get());
    COwnerDrawListBox* list = dialog->GetList();
    ASSERT_EQ(list->GetItemCount(), 12);
    explorer->show();
    QTest::qWait(50);
    QApplication::processEvents();
    // Two rows show; the third waits for a scroll.
    EXPECT_TRUE(list->GetItem(7)->rendered);
    EXPECT_FALSE(list->GetItem(8)->rendered);
    // One line is one row of cells. Cell 8 starts the third row at 2 * 146 and moves up by 146
    // into view, where its first paint renders it.
    list->OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(list->GetScrollPos(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(list->GetItem(8)->rendered);
    EXPECT_EQ(list->GetItem(8)->cell->y(), 146);

    // The wheel and the scroll codes, row by row within 0 ... 3.
    const struct {
        // Each step starts where the one before it ended, so their order matters. Line and page
        // codes move one row and stop at 0 and 3. Tracking the thumb to 2 leaves the position at 0
        // until SB_ENDSCROLL takes it over, and a second SB_ENDSCROLL changes nothing.
        int code, thumb, pos;
    } steps[] = {{SB_BOTTOM, 0, 3}, {SB_LINEDOWN, 0, 3}, {SB_PAGEUP, 0, 2},   {SB_TOP, 0, 0},
                 {SB_LINEUP, 0, 0}, {SB_THUMBTRACK, 2, 0}, {SB_ENDSCROLL, 0, 2}, {SB_ENDSCROLL, 0, 2}};
    for (const auto& s : steps) {
        list->OnVScroll(s.code, s.thumb);
        EXPECT_EQ(list->GetScrollPos(), s.pos) << s.code;
    }
    EXPECT_EQ(list->GetItem(0)->cell->y(), -2 * 146);
    // One wheel notch is 120, negative towards the user, and moves one row: from 2 to 3.
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &down);
    EXPECT_EQ(list->GetScrollPos(), 3);
}

TEST_F(ExtFileDialogTest, AClickFillsTheFileNameBoxAndKeysMoveOn)
{
    auto explorer = MakeExplorer();
    auto dialog = MakeDialog();
    dialog->Attach(explorer.get());
    explorer->show();
    QApplication::processEvents();
    COwnerDrawListBox* list = dialog->GetList();
    // The box is found by the object name Qt gives it inside its own dialog, so this depends on
    // MakeExplorer turning the native one off.
    auto* edit = explorer->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    ThumbItem* photo = list->GetItem(2);
    // The click has to give the focus to the list and not leave it with the cell, because the keys
    // below are sent to the list.
    QTest::mouseClick(photo->cell, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(edit->text(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(list->GetSelectedItem(), photo);
    EXPECT_TRUE(list->hasFocus());
    // The selected cell is framed in red.
    QApplication::processEvents();
    const QImage shown = photo->cell->grab().toImage();
    // Column 0 at half height lies on the left edge of the cell, where the frame runs and no
    // picture reaches.
    EXPECT_EQ(QColor(shown.pixel(0, 60)), QColor(255, 0, 0));

    // The keys form one walk that starts at cell 2: Down to 6, Left to 5, Down again to 9, which
    // does not exist, so it stays at 5, then 0, 6, and 2 by page up. The scroll position follows,
    // so that the row of the selected cell is in view.
    const struct {
        int key;
        const char* name;
        int pos;
    } keys[] = {{Qt::Key_Down, "wide.png", 1}, {Qt::Key_Left, "Small.bmp", 1}, {Qt::Key_Down, "Small.bmp", 1},
                {Qt::Key_Home, "broken.jpg", 0}, {Qt::Key_End, "wide.png", 1}, {Qt::Key_PageUp, "photo.jpg", 0}};
    for (const auto& k : keys) {
        QTest::keyClick(list, Qt::Key(k.key));
        EXPECT_EQ(edit->text(), QString::fromUtf8(k.name)) << k.key;
        EXPECT_EQ(list->GetScrollPos(), k.pos) << k.key;
    }

    // A file chosen in the standard list selects its cell.
    dialog->OnFileNameChange("PHOTO.JPG");
    EXPECT_EQ(list->GetSelectedItem(), photo);
}

TEST_F(ExtFileDialogTest, ADoubleClickOpensTheCellsFile)
{
    auto explorer = MakeExplorer();
    auto dialog = MakeDialog();
    dialog->Attach(explorer.get());
    QSignalSpy chosen(explorer.get(), &QFileDialog::fileSelected);
    explorer->show();
    QApplication::processEvents();
    ThumbItem* wide = dialog->GetList()->GetItem(6);
    // The index depends on the sorted order, so the name is checked before the cell is used.
    ASSERT_EQ(wide->name, CString("wide.png"));
    QTest::mouseDClick(wide->cell, Qt::LeftButton, {}, QPoint(50, 50));
    // The check runs the event loop until the signal has come, so the dialog may accept the file
    // later than the click.
    QTRY_COMPARE(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toString(), dir.filePath("wide.png"));
    EXPECT_EQ(explorer->result(), QDialog::Accepted);
}

TEST_F(ExtFileDialogTest, AFilterOfTheSameIndexDoesNotRebuild)
{
    auto explorer = MakeExplorer();
    auto dialog = MakeDialog();
    dialog->Attach(explorer.get());
    // Attaching fills the list as well, so rebuilds are counted from here.
    const int built = dialog->GetRebuildCount();
    const struct {
        int index;
        int rebuilds;
        // The JPG type gives 2 because broken.jpg is listed by its name like photo.jpg. Choosing
        // type 3 twice leaves the rebuild count at 1.
        int count;
    } steps[] = {{1, 0, 7}, {3, 1, 2}, {3, 1, 2}, {1, 2, 7}};
    for (const auto& s : steps) {
        // The signal is sent by hand in place of a choice in the combo box. Types count from 1 and
        // the list of filters from 0.
        emit explorer->filterSelected(explorer->nameFilters().at(s.index - 1));
        EXPECT_EQ(dialog->GetRebuildCount() - built, s.rebuilds) << s.index;
        EXPECT_EQ(dialog->GetList()->GetItemCount(), s.count) << s.index;
    }
}

TEST_F(ExtFileDialogTest, TheBoxUncheckedAtCloseHidesTheAreaOfTheNextDialog)
{
    auto explorer = MakeExplorer();
    auto dialog = MakeDialog();
    dialog->Attach(explorer.get());
    explorer->show();
    QApplication::processEvents();
    // A run keeps the dialog at its size, and changes it only by the area.
    explorer->setFixedSize(explorer->size());
    const int shown = explorer->height();
    // Unchecking hides the list and its progress bar, drops the items and takes exactly the height
    // of the area from the window. As the size is fixed, the dialog has to set a new fixed size to
    // shrink.
    QTest::mouseClick(dialog->GetPreviewBox(), Qt::LeftButton);
    EXPECT_FALSE(dialog->GetPreviewBox()->isChecked());
    EXPECT_TRUE(dialog->GetList()->isHidden());
    EXPECT_TRUE(dialog->GetProgress()->isHidden());
    EXPECT_EQ(dialog->GetList()->GetItemCount(), 0);
    EXPECT_EQ(explorer->height(), shown - dialog->GetPreviewHeight());
    // The state of the box is stored on closing, after a cancel as well as after an accepted
    // choice.
    explorer->reject();
    EXPECT_FALSE(CExtFileDialog::GetPreviewFlag());

    auto next = MakeExplorer();
    auto again = MakeDialog();
    again->Attach(next.get());
    EXPECT_FALSE(again->GetPreviewBox()->isChecked());
    EXPECT_TRUE(again->GetList()->isHidden());
    EXPECT_EQ(again->GetList()->GetItemCount(), 0);
    // Checked again, the area and its pictures come back.
    next->show();
    QApplication::processEvents();
    next->setFixedSize(next->size());
    QTest::mouseClick(again->GetPreviewBox(), Qt::LeftButton);
    // Height and minimum height agree, so the window is again fixed, now at the size with the
    // area.
    EXPECT_EQ(next->height(), next->minimumHeight());
    EXPECT_FALSE(again->GetList()->isHidden());
    EXPECT_EQ(again->GetList()->GetItemCount(), 7);
    // QFileDialog makes done protected while QDialog has it public. The call is virtual, so the
    // file dialog's own version still runs.
    static_cast<QDialog*>(next.get())->done(QDialog::Accepted);
    EXPECT_TRUE(CExtFileDialog::GetPreviewFlag());
}

TEST_F(ExtFileDialogTest, AFolderWithoutPicturesOrGoneShowsNothing)
{
    QTemporaryDir other;
    ASSERT_TRUE(WriteFileBytes(other.filePath("notes.txt"), "text"));
    auto explorer = MakeExplorer();
    auto dialog = MakeDialog();
    dialog->Attach(explorer.get());
    dialog->OnFolderChange(FromQString(other.path()));
    // With nothing to preview the box is disabled, and it must not stay so once a folder with
    // pictures follows.
    EXPECT_FALSE(dialog->GetPreviewBox()->isEnabled());
    EXPECT_EQ(dialog->GetList()->GetItemCount(), 0);

    dialog->OnFolderChange(FromQString(dir.path()));
    EXPECT_EQ(dialog->GetList()->GetItemCount(), 7);
    ASSERT_TRUE(dir.remove());
    // No call tells the dialog that its folder is gone. It has to notice this by itself, so the
    // check waits.
    QTRY_COMPARE(dialog->GetList()->GetItemCount(), 0);
    EXPECT_FALSE(dialog->GetPreviewBox()->isEnabled());
}

TEST_F(ExtFileDialogTest, ARunIsOfFixedSizeWithTheAreaBelow)
{
    auto dialog = MakeDialog();
    dialog->GetOFN().folder = FromQString(dir.path());
    dialog->GetOFN().flags |= OFN_ENABLESIZING;
    bool seen = false;
    // DoModal returns only after the dialog has closed, so the checks are queued beforehand and
    // run inside its event loop. The lambda may refer to the locals, as it runs before DoModal
    // returns.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        seen = true;
        EXPECT_EQ(shown->windowTitle(), QString::fromUtf8("画像ファイルを開く"));
        EXPECT_EQ(shown->minimumSize(), shown->maximumSize());
        EXPECT_EQ(shown->nameFilters().size(), 5);
        EXPECT_EQ(dialog->GetList()->GetItemCount(), 7);
        // Without this the modal loop would wait for a user. The rejection is also what makes
        // DoModal return IDCANCEL.
        shown->reject();
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    // The checks above count only if the timer fired while the dialog was up.
    EXPECT_TRUE(seen);
    // The caller asked for a sizable dialog, and the run takes that flag back.
    EXPECT_EQ(dialog->GetOFN().flags & OFN_ENABLESIZING, 0u);
    const DWORD asked = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    EXPECT_EQ(dialog->GetOFN().flags & asked, asked);
}

} // namespace
