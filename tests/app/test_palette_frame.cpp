// The palette bar in the main window: its buttons follow the window's
// command route (QRコード inserts a code), お気に入りの登録 writes a new
// favourite and shows it in the favourites palette, and the map palette's
// 追加 makes a picture file a map part.
#include "DocumentTestSupport.h"
#include "GuiApp.h"

#include "app/qelMainFrame.h"
#include "app/qelProgramServices.h"
#include "app/qelSymbolToolBar.h"
#include "app/qelView.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoOleObject.h"
#include "drawing/model/kvoPaletteServices.h"
#include "drawing/model/kvoShellServices.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "output/qelEditQRCodeDialog.h"
#include "platform/ui/ControlId.h"
#include "resources/AppIds.h"
#include "resources/navi/NaviIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

CString U(const char* utf8) { return CStringFromUtf8(utf8); }

// Fixture running the real main window on a fresh data root. Tests send commands through
// frame->OnCommand or click a button, let posted work finish with Settle, and then look at the
// page, the palette and the files below favourites.
class PaletteInFrame : public ::testing::Test {
protected:
    PaletteInFrame() : setup(app, root.path())
    {
        GuiApp();
        // The services go in and the start screen is switched off before the main window is made;
        // the frame, document and view are read only after that.
        InstallProgramServices(app);
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        doc = frame->GetAppDocument();
        view = frame->GetPageView();
        frame->resize(1024, 768);
        frame->show();
        favourites = FavoritesRoot(app.m_strCommonDataFolder);
    }
    // Tests install dialog hooks and leave them in place, so they are removed here. This runs also
    // when an assertion has ended a test early, and keeps a hook from reaching the next test.
    ~PaletteInFrame() override
    {
        qelView::SetDialogRunner(nullptr);
        SetFileDialogHook(nullptr);
        RemoveProgramServices();
    }

    // Null while the window has no palette bar; findChild also searches below the direct children.
    qelSymbolToolBar* Palette() { return frame->findChild<qelSymbolToolBar*>(); }
    // Puts the rectangle straight on the current page, without a command and without selecting it.
    kvoGraphicObject* AddRect()
    {
        const RECT rc{100, 100, 600, 400};
        auto* rect = new kvoRect(&rc, nullptr, 0x311);
        doc->GetCanvas()->GetCurrentPage()->AddChild(rect);
        return rect;
    }
    void SelectOnly(kvoGraphicObject* o)
    {
        view->DeselectAll();
        view->SelectObject(o, FALSE);
    }
    // The page's child list may hold objects without the KVO_LIVE flag. Those are left out, so the
    // sizes compared by the tests count live objects only.
    std::vector<kvoGraphicObject*> Live()
    {
        std::vector<kvoGraphicObject*> out;
        kvoPaper* page = doc->GetCanvas()->GetCurrentPage();
        for (int i = 0; i < page->GetChildCount(); ++i)
            if (kvoGraphicObject* o = page->GetChild(i); o->GetFlags() & KVO_LIVE)
                out.push_back(o);
        return out;
    }
    // Several rounds, because handling one posted event may post another.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Each name is followed by a bar, so two tiles a and b read "a|b|" and an empty preview gives
    // an empty text.
    std::string Tiles()
    {
        std::string out;
        qelObjectPreviewView* preview = Palette()->GetPreview();
        for (int i = 0; i < preview->GetItemCount(); ++i)
            out += ToQString(preview->GetItem(i)->m_strName).toStdString() + "|";
        return out;
    }

    // Members are built in this order, and setup is constructed from both app and root.path(), so
    // the two must stay above it. On destruction setup goes before them.
    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    MessageRecorder messages;
    qelMainFrame* frame = nullptr;
    qelDocument* doc = nullptr;
    qelView* view = nullptr;
    CString favourites;
};

TEST_F(PaletteInFrame, ButtonsFollowTheRouteAndQRCodeInsertsACode)
{
    ASSERT_TRUE(frame->OnCommand(ID_NAVI_PICTURE_PALETTE));
    qelSymbolToolBar* bar = Palette();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    bar->UpdateCommandButtons();
    // Each button is compared with what the route says at this moment; the three checks after the
    // loop pin down the answers that must not change.
    for (int id : {32968, 693, 1241, 1242, 33044, 33069})
        EXPECT_EQ(GetDlgItem(bar, id)->isEnabled(), bool(frame->GetRoute().IsEnabled(UINT(id)))) << id;
    // The code and the scanner are carried out by now; the map program never
    // from this button.
    EXPECT_TRUE(GetDlgItem(bar, 693)->isEnabled());
    EXPECT_TRUE(GetDlgItem(bar, 32968)->isEnabled());
    EXPECT_FALSE(GetDlgItem(bar, 1242)->isEnabled());

    int dialogs = 0;
    // Receives each dialog the view runs. One that is not the QR code dialog is cancelled, so an
    // unexpected dialog cannot block the test.
    qelView::SetDialogRunner([&](QDialog* d) {
        auto* dialog = qobject_cast<qelEditQRCodeDialog*>(d);
        if (!dialog)
            return int(IDCANCEL);
        ++dialogs;
        // The dialog is driven as a user would do it: shown, filled in, accepted. The text must be
        // set before accept(), and IDOK then tells the caller to go on.
        dialog->show();
        qobject_cast<QPlainTextEdit*>(GetDlgItem(dialog, IDC_QRCODE_DATA))
            ->setPlainText(QStringLiteral("https://example.jp/bukken/9"));
        dialog->accept();
        dialog->hide();
        return int(IDOK);
    });
    const size_t before = Live().size();
    qobject_cast<QPushButton*>(GetDlgItem(bar, 693))->click();
    // The button's command may still be waiting as a posted event, so events are handled before
    // anything is counted.
    Settle();
    EXPECT_EQ(dialogs, 1);
    const std::vector<kvoGraphicObject*> live = Live();
    ASSERT_EQ(live.size(), before + 1);
    EXPECT_EQ(live.back()->GetKind(), 0x103u);
    EXPECT_EQ(view->GetSelectedCount(), 1);
}

TEST_F(PaletteInFrame, TheServicesAnswerForTheBarShown)
{
    for (const char* name : {"住宅", "店舗"})
        ASSERT_TRUE(CreateFolderTree(JoinPath(favourites, U(name))));
    kvoShellServices* shell = GetShellServices();
    kvoPaletteServices* palettes = GetPaletteServices();
    // No palette has been opened yet, and the service says so with null.
    EXPECT_EQ(shell->GetCurrentPaletteBar(), nullptr);
    // Set before the palette opens, so the selection reported below must come from the stored
    // index and not from the default 0.
    app.m_nFavoriteLastSelect = 1;
    ASSERT_TRUE(frame->OnCommand(ID_NAVI_FAVOURITES_PALETTE));
    CWnd* bar = shell->GetCurrentPaletteBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(palettes->IsSymbolToolBar(bar));
    EXPECT_EQ(palettes->GetPaletteToolId(bar), 1022);
    EXPECT_EQ(palettes->GetCategorySelection(bar), 1);
    BOOL visible = FALSE;
    RECT client{};
    ASSERT_TRUE(palettes->GetPreviewWindow(bar, &visible, &client));
    EXPECT_TRUE(visible);
    // The service gives the preview's rectangle in screen coordinates, so the widget's corner is
    // mapped to the screen before comparing.
    const QRect preview(Palette()->GetPreview()->mapToGlobal(QPoint(0, 0)), Palette()->GetPreview()->size());
    EXPECT_EQ(client.left, preview.left());
    // A RECT's bottom lies one past the last row. QRect::bottom() would be one less, hence top
    // plus height.
    EXPECT_EQ(client.bottom, preview.top() + preview.height());

    // The select tool's drop posts the registration, which runs afterwards.
    SelectOnly(AddRect());
    // Only posted at this point: the file must not exist until Settle has handled the event.
    shell->PostViewCommand(1524);
    EXPECT_FALSE(FileExistsAt(JoinPath(favourites, U("住宅/新規1.dmv"))));
    Settle();
    // 1524 stands for the first category of this list, even though the palette is showing the
    // second. Which folder comes first is asked and not assumed.
    const std::vector<CString> categories = LoadFavoriteCategories(favourites);
    EXPECT_TRUE(FileExistsAt(JoinPath(JoinPath(favourites, categories[0]), U("新規1.dmv"))));
}

TEST_F(PaletteInFrame, EscapeEndsADragFromThePaletteWithNothingDropped)
{
    const CString folder = JoinPath(favourites, U("住宅"));
    ASSERT_TRUE(CreateFolderTree(folder));
    const RECT r{0, 0, 300, 200};
    kvoRect part(&r, nullptr, 0x311);
    ASSERT_TRUE(WriteObjectFile(JoinPath(folder, U("売地.dmv")), &part, doc, U("売地"), U("売地"), nullptr));
    app.m_nFavoriteLastSelect = 0;
    ASSERT_TRUE(frame->OnCommand(ID_NAVI_FAVOURITES_PALETTE));
    qelSymbolToolBar* bar = Palette();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetPreview()->GetItemCount(), 1);
    const Qt::CursorShape idle = bar->cursor().shape();
    // Counted before the first drag and compared after both, so neither way of cancelling may
    // leave an object.
    const size_t before = Live().size();
    // The window's keys work in the active window only.
    frame->activateWindow();
    // Some platforms never activate a window, and the key would then go unheard; the test is
    // skipped there instead of failing.
    if (!QTest::qWaitForWindowActive(frame))
        GTEST_SKIP() << "this platform activates no window";
    // The window's Esc asks the frame first, which had no answer, wherever
    // the focus is.
    const struct {
        const char* where;
        std::function<void()> escape;
    } ways[] = {
        {"in the view", [&] { QTest::keyClick(view, Qt::Key_Escape); }},
        {"on the palette", [&] { QTest::keyClick(bar, Qt::Key_Escape); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.where);
        ASSERT_TRUE(bar->BeginDrag(bar->GetPreview()->GetItem(0)->m_pObject, 1));
        const QPoint over = bar->mapFromGlobal(view->viewport()->mapToGlobal(QPoint(200, 150)));
        // The drag is over the page when Esc arrives, so the release at the same point would drop
        // the part if the drag were still running.
        bar->DragFeedback(over);
        w.escape();
        EXPECT_FALSE(bar->IsDragging());
        EXPECT_EQ(bar->cursor().shape(), idle);
        // The release that follows over the page drops nothing.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, over);
        EXPECT_EQ(Live().size(), before);
        EXPECT_FALSE(frame->TakePaletteDrag()) << "no drag is left to end";
    }
}

TEST_F(PaletteInFrame, AddingToFavourites)
{
    for (const char* name : {"住宅", "店舗"})
        ASSERT_TRUE(CreateFolderTree(JoinPath(favourites, U(name))));
    // The add commands count from 1524 in the order of this list: 1524 adds to the first category,
    // 1525 to the second.
    const std::vector<CString> categories = LoadFavoriteCategories(favourites);
    const CString first = JoinPath(favourites, categories[0]);
    const CString second = JoinPath(favourites, categories[1]);
    // The second category holds two parts but no order file.
    {
        // b is written before a, so the expected order a, b cannot come from the order of writing.
        const RECT rc{0, 0, 100, 100};
        kvoRect part(&rc, nullptr, 0x311);
        for (const char* name : {"b", "a"})
            ASSERT_TRUE(WriteObjectFile(JoinPath(second, CString(name) + ".dmv"), &part, doc, name, name, nullptr));
    }
    kvoGraphicObject* rect = AddRect();
    SelectOnly(rect);
    ASSERT_TRUE(frame->GetRoute().IsEnabled(1524));

    // Two adds to the first category: 新規1 then 新規2, both listed.
    ASSERT_TRUE(frame->OnCommand(1524));
    // Adding clears the selection, as the count of 0 further down shows, so the rectangle is
    // selected again for the second add.
    SelectOnly(rect);
    ASSERT_TRUE(frame->OnCommand(1524));
    // The same rectangle twice gives two parts: the second takes the next number and does not
    // replace the first.
    EXPECT_TRUE(FileExistsAt(JoinPath(first, U("新規1.dmv"))));
    EXPECT_TRUE(FileExistsAt(JoinPath(first, U("新規2.dmv"))));
    EXPECT_EQ(ReadBytes(JoinPath(first, "info.txt")), std::string(U("新規1\r\n新規2\r\n").GetString()));
    // The favourites palette shows the category with the new part selected.
    ASSERT_NE(Palette(), nullptr);
    EXPECT_EQ(Palette()->GetPaletteKind(), 1022);
    EXPECT_EQ(Palette()->GetCategoryCombo()->currentIndex(), 0);
    EXPECT_EQ(Tiles(), "新規1|新規2|");
    EXPECT_EQ(Palette()->GetPreview()->GetSelectedIndex(), 1);
    EXPECT_EQ(view->GetSelectedCount(), 0);

    // A category without an order file gets one of all its parts in byte order.
    SelectOnly(rect);
    ASSERT_TRUE(frame->OnCommand(1525));
    // The list first takes in the parts already in the folder, sorted, and then the new one at its
    // end. Without the first step a and b would be on disk but not listed.
    EXPECT_EQ(ReadBytes(JoinPath(second, "info.txt")), std::string(U("a\r\nb\r\n新規1\r\n").GetString()));
    // The add moves the palette to the category it wrote to, from index 0 to 1, and the new part
    // is the third tile.
    EXPECT_EQ(app.m_nFavoriteLastSelect, 1);
    EXPECT_EQ(Tiles(), "a|b|新規1|");
    EXPECT_EQ(Palette()->GetPreview()->GetSelectedIndex(), 2);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PaletteInFrame, AddingToFavouritesRefusesAndStops)
{
    ASSERT_TRUE(CreateFolderTree(JoinPath(favourites, U("住宅"))));
    const CString folder = JoinPath(favourites, U("住宅"));
    int dialogs = 0;
    // Cancels and counts whatever dialog comes up. The OLE cases expect none, so the refusal must
    // come before any question.
    qelView::SetDialogRunner([&](QDialog*) {
        ++dialogs;
        return int(IDCANCEL);
    });
    auto ole = [&] {
        const RECT rc{0, 0, 200, 200};
        auto* o = new kvoOleObject(&rc, 0, nullptr, doc);
        doc->GetCanvas()->GetCurrentPage()->AddChild(o);
        return static_cast<kvoGraphicObject*>(o);
    };
    // The OLE object sits two levels down, behind a rectangle and inside an inner group. A check
    // that looked only at the outer group's direct children would miss it.
    auto groupWithOle = [&] {
        const RECT rc{0, 0, 400, 400};
        auto* outer = new kvoGroup(&rc, nullptr, 0x311);
        auto* inner = new kvoGroup(&rc, nullptr, 0x311);
        inner->AddChild(new kvoOleObject(&rc, 0, nullptr, doc));
        const RECT r2{0, 0, 50, 50};
        outer->AddChild(new kvoRect(&r2, nullptr, 0x311));
        outer->AddChild(inner);
        doc->GetCanvas()->GetCurrentPage()->AddChild(outer);
        return static_cast<kvoGraphicObject*>(outer);
    };
    // One refused or cancelled add. There is a single category, so 1525 lies one past the last and
    // asks for a new category, which the runner cancels.
    struct Case {
        const char* what;
        std::function<kvoGraphicObject*()> make;
        UINT command;
        const char* message;  // nullptr: none
        int dialogs;
    };
    const Case cases[] = {
        {"an OLE object", ole, 1524, "OLEオブジェクトはお気に入りに登録することはできません。", 0},
        {"a group holding one", groupWithOle, 1524,
         "OLEオブジェクトを含むグループオブジェクトはお気に入りに登録することはできません。", 0},
        {"the new category cancelled", [&] { return AddRect(); }, 1525, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.texts.clear();
        dialogs = 0;
        // The object is made here and stays on the page afterwards; selecting it alone keeps the
        // earlier ones out of the case.
        SelectOnly(c.make());
        // True means that the command was handled, also when it ends in a refusal.
        ASSERT_TRUE(frame->OnCommand(c.command));
        if (c.message) {
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(ToQString(messages.texts[0]), QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(messages.texts.empty());
        }
        EXPECT_EQ(dialogs, c.dialogs);
        // No file of any kind may be left, neither a part nor an order file.
        EXPECT_TRUE(QDir(ToQString(folder)).entryList(QDir::Files).isEmpty());
    }

    // An order file that cannot be written: told, and no unlisted part left.
    ASSERT_TRUE(CreateFolderTree(JoinPath(folder, "info.txt")));
    // A folder now holds the name info.txt, so the order file cannot be written there.
    messages.texts.clear();
    SelectOnly(AddRect());
    ASSERT_TRUE(frame->OnCommand(1524));
    EXPECT_EQ(messages.texts.size(), 1u);
    // The part must go again when listing it fails.
    EXPECT_FALSE(FileExistsAt(JoinPath(folder, U("新規1.dmv"))));
}

TEST_F(PaletteInFrame, TheMapPalettesAddMakesAPictureAPart)
{
    const QString png = ToQString(root.path()) + QStringLiteral("/pictures/town.png");
    QDir().mkpath(QFileInfo(png).path());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(png));
    const CString maps = JoinPath(app.m_strCommonDataFolder, U("地図/デフォルト"));
    ASSERT_TRUE(CreateFolderTree(maps));
    // The order file exists but is empty, so the one line found later was written by the add.
    ASSERT_TRUE(WriteOrderFile(JoinPath(maps, "info.txt"), {}));

    ASSERT_TRUE(frame->OnCommand(124));
    qelSymbolToolBar* bar = Palette();
    ASSERT_NE(bar, nullptr);
    FileDialogCall seen;
    // Answers the file dialog with the picture made above; true stands for a confirmed choice. The
    // call is copied so that its title can be checked after the click.
    SetFileDialogHook([&](const FileDialogCall& call, CString& chosen) {
        seen = call;
        chosen = FromQString(png);
        return true;
    });
    auto* add = qobject_cast<QPushButton*>(GetDlgItem(bar, 1080));
    ASSERT_TRUE(add->isEnabled());
    add->click();
    Settle();
    EXPECT_EQ(ToQString(seen.title), QStringLiteral("地図の画像を選択"));
    const CString part = JoinPath(maps, U("新規1.dmv"));
    kvoGraphicObject* object = nullptr;
    ASSERT_TRUE(ReadObjectFile(part, &object, doc, nullptr, nullptr, nullptr));
    // The object read back belongs to the test, which frees it on leaving.
    std::unique_ptr<kvoGraphicObject> owned(object);
    EXPECT_EQ(object->GetKind(), 0x103u);
    EXPECT_EQ(ReadBytes(JoinPath(maps, "info.txt")), std::string(U("新規1\r\n").GetString()));
    EXPECT_EQ(Tiles(), "新規1|");
    EXPECT_EQ(bar->GetPreview()->GetSelectedIndex(), 0);
    // The folder of the chosen picture is remembered for the next time. Only its beginning is
    // compared, so a closing separator makes no difference.
    EXPECT_TRUE(ToQString(app.m_strMapFolder).startsWith(ToQString(root.path()) + QStringLiteral("/pictures")))
        << ToQString(app.m_strMapFolder).toStdString();
    EXPECT_TRUE(view->GetKeepTool());
}

} // namespace
