// The open dialog offscreen: what a folder lists and in which order, paging
// by scroll bar and wheel, and what a double-click and OK answer.
#include "OpenDialogFixture.h"

#include "controls/CDibWnd.h"
#include "library/qelDocumentPreview.h"
#include "library/qelFileOpenDialog.h"
#include "library/qelFolderTree.h"
#include "platform/image/CDibImage.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/OpenDialogIds.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

using namespace openfixture;

namespace {

// k is the place on the visible page, 0 to 5, not the index of an entry. Entry i is in tile i % 6
// once page i / 6 is shown.
CDibWnd* Tile(const qelFileOpenDialog& dlg, int k)
{
    return qobject_cast<CDibWnd*>(GetDlgItem(&dlg, IDC_OPEN_TILES[k]));
}

// Gives the text as displayed, which is shortened for a long name; the tool tip holds the full
// one.
QString NameBox(const qelFileOpenDialog& dlg, int k)
{
    return qobject_cast<QLineEdit*>(GetDlgItem(&dlg, IDC_OPEN_NAMES[k]))->text();
}

QScrollBar* Scroll(const qelFileOpenDialog& dlg)
{
    return qobject_cast<QScrollBar*>(GetDlgItem(&dlg, IDC_OPEN_SCROLL));
}

QString PathBox(const qelFileOpenDialog& dlg)
{
    return qobject_cast<QLineEdit*>(GetDlgItem(&dlg, IDC_OPEN_PATH))->text();
}

// Reads the dialog's whole list, not just the six entries on the visible page, so the order can be
// checked without turning pages.
std::vector<CString> Listed(const qelFileOpenDialog& dlg)
{
    std::vector<CString> names;
    for (int i = 0; i < dlg.GetEntryCount(); ++i)
        names.push_back(dlg.GetEntryName(i));
    return names;
}

// n copies of one small document, "d00.kzb" on.
void FillWithDocuments(const QString& dir, int n)
{
    // An ASSERT returns from the function it stands in, so a failure here ends this helper and not
    // the test that called it. The numbers are padded to two digits, which keeps byte order equal
    // to number order up to 99.
    const QString first = QDir(dir).filePath("d00.kzb");
    ASSERT_TRUE(WriteDocument(first));
    for (int i = 1; i < n; ++i)
        ASSERT_TRUE(QFile::copy(first, QDir(dir).filePath(QString("d%1.kzb").arg(i, 2, 10, QChar('0')))));
}

// One notch of a common mouse wheel is 120, negative when turned towards the user. sendEvent
// delivers the event before it returns, so the new page can be checked on the next line.
void Wheel(QWidget* target, int delta)
{
    QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Covers the first listing from end to end: order, page count, the selection made at the start,
// and what choosing a document does to the path and information boxes.
TEST(FileOpenDialog, ListsFoldersThenDocumentsInByteOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    qelFileOpenDialog dlg;
    // The folder has to be set before OnInitDialog, which is where the test expects it to be read.
    dlg.SetInitialFolder(Local(dir.path()));
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.GetCurrentFolder(), Local(dir.path()));
    // Capitals come before small letters in byte order, so X.KZB stands before a.kzb. It also
    // shows that the extension matches in either case.
    const std::vector<CString> expected = {"sub1", "sub2", "B.kzb", "X.KZB", "a.kzb", "c.wqz", "old.kzb", "plain.kzb"};
    EXPECT_EQ(Listed(dlg), expected);
    // Eight entries need two pages of six, the second holding two.
    EXPECT_EQ(dlg.GetPageCount(), 2);
    // Tile 0 of page 0 is chosen at the start.
    EXPECT_TRUE(Tile(dlg, 0)->m_bSelected);
    // A folder chosen in its tile does appear as the path name, even though OK will enter it and
    // not answer it.
    EXPECT_EQ(CString(dlg.GetPathName()), Local(dir.filePath("sub1")));
    EXPECT_EQ(NameBox(dlg, 3), QString("X.KZB"));
    EXPECT_EQ(NameBox(dlg, 5), QString("c.wqz"));
    // Choosing a document shows its path and its information.
    QTest::mouseClick(Tile(dlg, 2), Qt::LeftButton);
    EXPECT_EQ(CString(dlg.GetPathName()), Local(dir.filePath("B.kzb")));
    EXPECT_EQ(PathBox(dlg), dir.filePath("B.kzb"));
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(GetDlgItem(&dlg, IDC_OPEN_INFO))->toPlainText(),
              QString("用紙サイズ：A4(縦)\n物件名：緑町の家"));
    EXPECT_FALSE(Tile(dlg, 0)->m_bSelected);
}

// A folder large enough to be read on several threads, of current, old,
// damaged and plain files: the same entries in the same order, each with
// the picture a read of that file alone gives, and the information of the
// last one in the box.
TEST(FileOpenDialog, ScanOfAMixedFolderGivesWhatEachFileGivesAlone)
{
    // Of the forty files, 4, 15, 26 and 37 are damaged and 3, 10, 17, 24, 31 and 38 are old. The
    // other thirty are current, and their colour depends on i, so a picture that lands at the
    // wrong entry is noticed.
    QTemporaryDir dir;
    const QDir d(dir.path());
    const DocumentShape old{91300, 1, {{"ひながた説明", "古いひながた"}}, RGB(200, 30, 30)};
    for (int i = 0; i < 40; ++i) {
        const QString path = d.filePath(QString("m%1.kzb").arg(i, 2, 10, QChar('0')));
        if (i % 11 == 4)
            ASSERT_TRUE(WriteBytes(path, DamagedHeader()));
        else if (i % 7 == 3)
            ASSERT_TRUE(WriteDocument(path, old));
        else
            ASSERT_TRUE(WriteDocument(path, DocumentShape{KVO_VERSION_CURRENT, 1,
                                                          {{"物件名", i % 2 ? "緑町の家" : "本町の家"}},
                                                          RGB(10 * i, 100, 250 - 5 * i)}));
    }
    // The reference is made by reading the files one after another on the test's own thread. A
    // file that gives no picture is left out here, as the dialog must leave it out of its list.
    std::vector<CString> expected;
    std::vector<QImage> pictures;
    CString lastInfo;
    for (const QString& name : d.entryList(QDir::Files, QDir::Name)) {
        CString info;
        if (std::unique_ptr<CDibImage> picture = qelDocumentPreview::ReadFileThumbnail(Local(d.filePath(name)), &info)) {
            expected.push_back(Local(name));
            pictures.push_back(picture->GetDib()->ToImage());
            lastInfo = info;
        }
    }
    // Forty files less the four damaged ones.
    ASSERT_EQ(expected.size(), 36u);

    qelFileOpenDialog dlg;
    dlg.SetInitialFolder(Local(dir.path()));
    dlg.OnInitDialog();
    // OnInitDialog has already listed this folder. Scanning it again must replace the entries,
    // since the comparison below would fail if they were added a second time.
    ASSERT_TRUE(dlg.ScanFolder(Local(dir.path())));
    EXPECT_EQ(Listed(dlg), expected);
    // The information uses CR LF line ends, but QPlainTextEdit gives its text back with plain line
    // feeds.
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(GetDlgItem(&dlg, IDC_OPEN_INFO))->toPlainText(),
              ToQString(lastInfo).replace("\r\n", "\n"));
    for (int page = 0; page < dlg.GetPageCount(); ++page) {
        dlg.FillTiles(page);
        // The second condition stops at the end of the pictures, so a last page that is not full
        // would not read past them. The 36 entries here fill six pages exactly.
        for (int k = 0; k < qelFileOpenDialog::kTiles && page * 6 + k < int(pictures.size()); ++k) {
            // The tile holds its picture by a more general type; the cast also gives null for an
            // empty tile, which the next line catches.
            auto* shown = dynamic_cast<CDibImage*>(Tile(dlg, k)->m_pImage);
            ASSERT_TRUE(shown) << page << " " << k;
            // QImage compares the pixels, so two separate reads of one file count as equal.
            EXPECT_TRUE(shown->GetDib()->ToImage() == pictures[size_t(page * 6 + k)]) << page << " " << k;
        }
    }
}

// Checks the page count at its edges: six documents fit one page and disable the bar, the seventh
// starts a second page with a single tile, and twelve fill two pages with nothing over.
TEST(FileOpenDialog, PagesOfSixTiles)
{
    const struct {
        int documents, pages;
        bool scrollEnabled;
        int lastPageTiles;
    } cases[] = {{6, 1, false, 6}, {7, 2, true, 1}, {12, 2, true, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.documents);
        QTemporaryDir dir;
        FillWithDocuments(dir.path(), c.documents);
        qelFileOpenDialog dlg;
        dlg.SetInitialFolder(Local(dir.path()));
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.GetPageCount(), c.pages);
        EXPECT_EQ(Scroll(dlg)->isEnabled(), c.scrollEnabled);
        const int last = c.pages - 1;
        // The second argument is the position to go to, here the number of the last page.
        // SB_LINEDOWN moves by one page instead, so its position is simply 0.
        dlg.OnVScroll(SB_THUMBPOSITION, last);
        // A line down on the last page stays there.
        dlg.OnVScroll(SB_LINEDOWN, 0);
        EXPECT_EQ(Scroll(dlg)->value(), last);
        int shown = 0;
        // A tile without an entry has no image, so counting images gives the number of tiles in
        // use.
        for (int k = 0; k < qelFileOpenDialog::kTiles; ++k)
            shown += Tile(dlg, k)->m_pImage != nullptr;
        EXPECT_EQ(shown, c.lastPageTiles);
        // Turning the page selects its first tile: with seven documents the last page is 1 and the
        // selected entry is 6.
        EXPECT_EQ(dlg.GetSelectedIndex(), 6 * last);
    }
}

// Fourteen documents give pages of six, six and two. The test turns them from the dialog, from a
// tile and from the bar itself, and all three must reach the same paging.
TEST(FileOpenDialog, WheelAndScrollBarTurnPages)
{
    QTemporaryDir dir;
    FillWithDocuments(dir.path(), 14);
    qelFileOpenDialog dlg;
    dlg.SetInitialFolder(Local(dir.path()));
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.GetPageCount(), 3);
    // Selects a tile other than the first, so that the check for tile 0 after the turn proves the
    // selection was moved.
    QTest::mouseClick(Tile(dlg, 3), Qt::LeftButton);
    Wheel(&dlg, -120); // towards the user
    EXPECT_EQ(Scroll(dlg)->value(), 1);
    EXPECT_TRUE(Tile(dlg, 0)->m_bSelected);
    EXPECT_EQ(dlg.GetSelectedIndex(), 6);
    EXPECT_EQ(NameBox(dlg, 0), QString("d06.kzb"));
    // The pointer is usually over a tile when the wheel turns, so a tile has to pass the event on
    // to the dialog.
    Wheel(Tile(dlg, 2), -120);
    EXPECT_EQ(Scroll(dlg)->value(), 2);
    EXPECT_EQ(NameBox(dlg, 1), QString("d13.kzb"));
    // The last page holds d12 and d13. The boxes after them must be cleared and not keep names
    // from the page before.
    EXPECT_TRUE(NameBox(dlg, 2).isEmpty());
    Wheel(&dlg, 120);
    EXPECT_EQ(Scroll(dlg)->value(), 1);
    // The bar's own arrows page too.
    Scroll(dlg)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Scroll(dlg)->value(), 0);
    EXPECT_EQ(NameBox(dlg, 0), QString("d00.kzb"));
    // A step back from the first page stays there.
    Scroll(dlg)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Scroll(dlg)->value(), 0);
}

// Double-clicks two kinds of document, which close the dialog with their path, and then a folder,
// which changes the listing and leaves the dialog unanswered.
TEST(FileOpenDialog, DoubleClickOpensDocumentsAndEntersFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    ASSERT_TRUE(WriteDocument(QDir(dir.path()).filePath("sub2/inner.kzb")));
    for (const char* name : {"a.kzb", "c.wqz"}) {
        SCOPED_TRACE(name);
        qelFileOpenDialog dlg;
        dlg.SetInitialFolder(Local(dir.path()));
        dlg.OnInitDialog();
        const std::vector<CString> listed = Listed(dlg);
        // Finds the tile by name, so the test does not depend on the place of the file. A missing
        // name gives the size of the list, 8 here, and fails the check below just as an entry on
        // the second page would.
        const int index = int(std::find(listed.begin(), listed.end(), CString(name)) - listed.begin());
        ASSERT_LT(index, 6);
        QTest::mouseDClick(Tile(dlg, index), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(CString(dlg.GetPathName()), Local(dir.filePath(name)));
    }
    qelFileOpenDialog dlg;
    dlg.SetInitialFolder(Local(dir.path()));
    dlg.OnInitDialog();
    QTest::mouseDClick(Tile(dlg, 1), Qt::LeftButton);
    EXPECT_NE(dlg.result(), IDOK);
    EXPECT_EQ(dlg.GetCurrentFolder(), Local(dir.filePath("sub2")));
    EXPECT_EQ(Listed(dlg), std::vector<CString>{"inner.kzb"});
    // Entering a folder puts the folder itself in the path box, although the first document in it
    // may already be the chosen path.
    EXPECT_EQ(PathBox(dlg), dir.filePath("sub2"));
}

// A folder is never an answer: OK and Enter with a folder tile chosen enter
// the folder, as a double-click does; the dialog stays open.
TEST(FileOpenDialog, OkAndEnterOnAFolderTileEnterTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    ASSERT_TRUE(WriteDocument(QDir(dir.path()).filePath("sub2/inner.kzb")));
    // Both ways are pressed twice on one dialog: first on the folder tile, then on the document
    // selected after entering.
    const struct {
        const char* way;
        std::function<void(qelFileOpenDialog&)> press;
    } ways[] = {
        {"OK", [](qelFileOpenDialog& dlg) { QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(&dlg, IDOK)), Qt::LeftButton); }},
        {"Enter", [](qelFileOpenDialog& dlg) { QTest::keyClick(Tile(dlg, 1), Qt::Key_Return); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        qelFileOpenDialog dlg;
        dlg.SetInitialFolder(Local(dir.path()));
        dlg.OnInitDialog();
        // Without this the dialog would not be visible at all, and the check that it stays open
        // could not hold.
        dlg.show();
        QTest::mouseClick(Tile(dlg, 1), Qt::LeftButton);
        ASSERT_EQ(CString(dlg.GetPathName()), Local(dir.filePath("sub2")));
        w.press(dlg);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.GetCurrentFolder(), Local(dir.filePath("sub2")));
        EXPECT_EQ(Listed(dlg), std::vector<CString>{"inner.kzb"});
        // The folder's first document is chosen; the same key answers it.
        EXPECT_EQ(CString(dlg.GetPathName()), Local(dir.filePath("sub2/inner.kzb")));
        // For Enter the key goes to tile 1 again, which is empty now because sub2 has one
        // document. What is answered is the selected entry, not the tile that received the key.
        w.press(dlg);
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(CString(dlg.GetPathName()), Local(dir.filePath("sub2/inner.kzb")));
    }
}

// The path box only shows the chosen path; keys typed into it change nothing.
TEST(FileOpenDialog, ThePathBoxRefusesTyping)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    qelFileOpenDialog dlg;
    dlg.SetInitialFolder(Local(dir.path()));
    dlg.OnInitDialog();
    dlg.show();
    auto* box = qobject_cast<QLineEdit*>(GetDlgItem(&dlg, IDC_OPEN_PATH));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isReadOnly());
    const QString shown = box->text();
    // The keys are sent straight to the box with focus in it, so nothing but its read-only state
    // keeps them out.
    box->setFocus();
    QTest::keyClicks(box, "/tmp");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), shown);
    // The chosen path is checked apart from the text, since the two are separate and typing must
    // alter neither.
    EXPECT_EQ(CString(dlg.GetPathName()), Local(dir.filePath("sub1")));
}

// A name too long for its box shows its start and an ellipsis; the whole
// name is the box's tip.
TEST(FileOpenDialog, LongNamesShowTheirStartAndAnEllipsis)
{
    QTemporaryDir dir;
    const QString longName = QStringLiteral("緑町三丁目の新築戸建て分譲チラシ_2026年12月版_最終.kzb");
    ASSERT_TRUE(WriteDocument(QDir(dir.path()).filePath(longName)));
    ASSERT_TRUE(WriteDocument(QDir(dir.path()).filePath("a.kzb")));
    qelFileOpenDialog dlg;
    dlg.SetInitialFolder(Local(dir.path()));
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.GetEntryCount(), 2);
    // The long name begins with a non-ASCII character and so sorts after a.kzb, which puts it in
    // box 1.
    auto* box = qobject_cast<QLineEdit*>(GetDlgItem(&dlg, IDC_OPEN_NAMES[1]));
    const QString text = box->text();
    EXPECT_TRUE(text.endsWith(QChar(0x2026))) << text.toStdString();
    // Without the ellipsis, the text must be an unbroken start of the real name.
    EXPECT_TRUE(longName.startsWith(text.chopped(1))) << text.toStdString();
    // At least three characters of the name remain before the ellipsis; a box showing an ellipsis
    // alone would pass the other checks.
    EXPECT_GE(text.size(), 4);
    EXPECT_LE(box->fontMetrics().horizontalAdvance(text), box->contentsRect().width());
    EXPECT_EQ(box->toolTip(), longName);
    EXPECT_EQ(NameBox(dlg, 0), QString("a.kzb"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(&dlg, IDC_OPEN_NAMES[0]))->toolTip(), QString("a.kzb"));
    // An empty tile has neither name nor tip.
    EXPECT_TRUE(NameBox(dlg, 2).isEmpty());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(GetDlgItem(&dlg, IDC_OPEN_NAMES[2]))->toolTip().isEmpty());
}

// Moves from a folder with a document to an empty one and confirms. The path chosen in the first
// folder must not survive into the answer.
TEST(FileOpenDialog, OkAfterAnEmptyFolderReturnsNoEarlierPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    qelFileOpenDialog dlg;
    dlg.SetInitialFolder(Local(dir.filePath("sub1")));
    // Written after SetInitialFolder and still expected in the list, so the folder must not be
    // read before OnInitDialog.
    ASSERT_TRUE(WriteDocument(QDir(dir.path()).filePath("sub1/only.kzb")));
    dlg.OnInitDialog();
    EXPECT_EQ(CString(dlg.GetPathName()), Local(dir.filePath("sub1/only.kzb")));
    // Choosing a folder in the tree lists it at once, with no further call.
    dlg.GetTree()->SelectPath(Local(dir.filePath("sub2")));
    EXPECT_EQ(dlg.GetEntryCount(), 0);
    EXPECT_FALSE(Scroll(dlg)->isEnabled());
    EXPECT_TRUE(PathBox(dlg).isEmpty());
    QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(&dlg, IDOK)), Qt::LeftButton);
    // OK in an empty folder still closes with IDOK, so a caller has to look at the path as well as
    // the result.
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_STREQ(dlg.GetPathName(), "");
}

TEST(FileOpenDialog, ControlsCarryTheirIdsAndNames)
{
    // OnInitDialog is not called here: the controls, their ids and their names must be in place
    // once the dialog is constructed.
    qelFileOpenDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), QString("ファイルを開く"));
    std::vector<int> ids = {IDC_OPEN_PATH, IDC_OPEN_TREE, IDC_OPEN_SCROLL, IDC_OPEN_INFO};
    ids.insert(ids.end(), std::begin(IDC_OPEN_TILES), std::end(IDC_OPEN_TILES));
    ids.insert(ids.end(), std::begin(IDC_OPEN_NAMES), std::end(IDC_OPEN_NAMES));
    for (int id : ids) {
        QWidget* w = GetDlgItem(&dlg, id);
        ASSERT_TRUE(w) << id;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << id;
    }
    EXPECT_EQ(GetDlgItem(&dlg, IDOK)->accessibleName(), QString("OK"));
    EXPECT_EQ(GetDlgItem(&dlg, IDCANCEL)->accessibleName(), QString("キャンセル"));
    // Tiles in two rows of three, the name boxes under them.
    EXPECT_LT(Tile(dlg, 0)->x(), Tile(dlg, 1)->x());
    // Tile 3 lies below tile 0, so the second row starts with it.
    EXPECT_EQ(Tile(dlg, 0)->x(), Tile(dlg, 3)->x());
    EXPECT_LT(Tile(dlg, 0)->geometry().bottom(), GetDlgItem(&dlg, IDC_OPEN_NAMES[0])->y());
}

TEST(FileOpenDialog, PromptShowsTheDialogUnlessTestsScriptIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    FileDialogCall call;
    call.open = true;
    call.folder = Local(dir.path());
    // Unscripted: this dialog, from the call's folder; a double-click on a
    // document answers.
    bool shown = false;
    // PromptForDocument does not return until its dialog closes, so the answer is queued
    // beforehand. The timer fires inside the dialog's own event loop, when the dialog is the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<qelFileOpenDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        shown = true;
        EXPECT_EQ(dlg->GetCurrentFolder(), Local(dir.path()));
        // Tile 2 is B.kzb, the first document after the folders sub1 and sub2.
        QTest::mouseDClick(Tile(*dlg, 2), Qt::LeftButton);
    });
    CString chosen;
    EXPECT_TRUE(qelFileOpenDialog::PromptForDocument(call, chosen));
    // Proves that the dialog was really met by the timer and that the answer did not come from
    // somewhere else.
    EXPECT_TRUE(shown);
    EXPECT_EQ(chosen, Local(dir.filePath("B.kzb")));
    // Cancel answers nothing.
    QTimer::singleShot(0, [] {
        if (QWidget* dlg = QApplication::activeModalWidget())
            QTest::mouseClick(qobject_cast<QPushButton*>(GetDlgItem(dlg, IDCANCEL)), Qt::LeftButton);
    });
    EXPECT_FALSE(qelFileOpenDialog::PromptForDocument(call, chosen));
    // The variable still held B.kzb from the call before, so a cancelled prompt has to clear it.
    EXPECT_TRUE(chosen.IsEmpty());
    // Scripted: the hook answers and no dialog is shown.
    SetFileDialogHook([](const FileDialogCall&, CString& answer) {
        answer = "/scripted/answer.kzb";
        return true;
    });
    EXPECT_TRUE(qelFileOpenDialog::PromptForDocument(call, chosen));
    EXPECT_EQ(chosen, CString("/scripted/answer.kzb"));
    // The hook is shared by the whole process; left in place, it would answer the prompts of later
    // tests.
    SetFileDialogHook(nullptr);
}

// Also the screenshot of the dialog when BRINKELT_SHOTS_DIR names a folder.
TEST(FileOpenDialog, TilesPaintTheirPicturesAndTheSelection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(BuildFolder(dir.path()));
    qelFileOpenDialog dlg;
    dlg.SetInitialFolder(Local(dir.path()));
    dlg.OnInitDialog();
    QTest::mouseClick(Tile(dlg, 2), Qt::LeftButton);
    // The selection and the pictures are checked in painted pixels, so the dialog is shown and its
    // pending events are handled before the tiles are grabbed.
    dlg.show();
    QCoreApplication::processEvents();
    const QImage tile = Tile(dlg, 2)->grab().toImage();
    ASSERT_FALSE(tile.isNull());
    // The red frame of the selection, the document's blue rectangle inside.
    EXPECT_EQ(tile.pixelColor(0, tile.height() / 2), QColor(255, 0, 0));
    EXPECT_EQ(tile.pixelColor(1, tile.height() / 2), QColor(255, 0, 0));
    // Looks for the exact colour anywhere in the tile, because the place of the rectangle depends
    // on how the page is scaled into it.
    bool blue = false;
    for (int y = 0; y < tile.height() && !blue; ++y)
        for (int x = 0; x < tile.width() && !blue; ++x)
            blue = tile.pixelColor(x, y) == QColor(20, 120, 220);
    EXPECT_TRUE(blue);
    // The neighbour is a document as well, so the missing red there comes from the selection and
    // not from the kind of entry.
    const QImage other = Tile(dlg, 3)->grab().toImage();
    EXPECT_NE(other.pixelColor(0, other.height() / 2), QColor(255, 0, 0));
    if (const QByteArray shots = qgetenv("BRINKELT_SHOTS_DIR"); !shots.isEmpty())
        dlg.grab().save(QString::fromLocal8Bit(shots) + "/open-dialog.png");
}
