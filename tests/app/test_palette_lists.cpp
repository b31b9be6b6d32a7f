// The palette's list commands in the main window: a favourite moved to
// another category, deleted, renamed and reordered with its order files
// following; the settings menu's favourites submenu; the company palette's
// parts made from the company information; the placement scale and the
// object file of the selected object.
#include "AppTestSupport.h"
#include "DocumentTestSupport.h"
#include "GuiApp.h"

#include "app/qelMainFrame.h"
#include "app/qelObjectFileDialogs.h"
#include "app/qelProgramServices.h"
#include "app/qelSymbolToolBar.h"
#include "app/qelView.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoObjectFile.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/ui/ControlId.h"
#include "resources/MainMenu.h"
#include "resources/ViewMenus.h"
#include "resources/navi/NaviIds.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

CString U(const char* utf8) { return CStringFromUtf8(utf8); }
// Gives the text as the bytes a CString holds, so that it can be compared with the raw bytes
// ReadBytes takes from an order file. Plain ASCII expectations are written without it.
std::string B(const char* utf8) { return std::string(U(utf8).GetString()); }

// A message box as it was asked for. The texts are copied, so a test can check them after the
// command has returned.
struct Box {
    QString text, caption;
    UINT type = 0;
};

// Runs real commands on a real main window over a data folder of its own, then compares three
// things that must agree: the tiles shown, the files in the folder and the bytes of its info.txt.
// Message boxes and dialogs are answered by hooks, so no test waits for a user.
class PaletteLists : public ::testing::Test {
protected:
    PaletteLists() : setup(app, root.path())
    {
        GuiApp();
        InstallProgramServices(app);
        // Set before ShowMainMenu, and the frame, document and view are fetched only after it,
        // because the main window is looked up there.
        app.m_bShowStartScreen = FALSE;
        app.ShowMainMenu(TRUE);
        frame = app.GetMainWnd();
        doc = frame->GetAppDocument();
        view = frame->GetPageView();
        frame->resize(1024, 768);
        frame->show();
        favourites = FavoritesRoot(app.m_strCommonDataFolder);
        // Records each box first, then takes the front entry of answers; with none left the box
        // gets the default answer for its type. Tests therefore queue answers in the order the
        // questions will come.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back({ToQString(call.text), ToQString(call.caption), call.type});
            if (answers.empty())
                return DefaultMessageBoxAnswer(call.type);
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    // The dialog runner and the message box hook are set outside the fixture and refer to it or to
    // a test's locals. Clearing them here also covers a test that an ASSERT ended early.
    ~PaletteLists() override
    {
        qelView::SetDialogRunner(nullptr);
        SetMessageBoxHook(nullptr);
        RemoveProgramServices();
    }

    // A category holding parts of the given names, listed in that order.
    CString Category(const char* name, std::initializer_list<const char*> parts)
    {
        // The folder comes first, then the part files, then info.txt, which lists the names
        // without ".dmv". With no parts the order file is still written, only empty.
        const CString folder = JoinPath(favourites, U(name));
        EXPECT_TRUE(CreateFolderTree(folder));
        std::vector<CString> names;
        for (const char* part : parts) {
            WritePart(folder, part);
            names.push_back(U(part));
        }
        EXPECT_TRUE(WriteOrderFile(JoinPath(folder, "info.txt"), names));
        return folder;
    }
    // Writes a small rectangle as an object file, using the part's name both for the file and for
    // the two strings stored in it. The rectangle lives on the stack and is only needed during the
    // call.
    void WritePart(const CString& folder, const char* part)
    {
        const RECT rc{0, 0, 100, 100};
        kvoRect rect(&rc, nullptr, 0x311);
        EXPECT_TRUE(WriteObjectFile(JoinPath(folder, U(part) + ".dmv"), &rect, doc, U(part), U(part), nullptr));
    }
    // The favourites palette on category index, tile selected.
    void ShowFavourites(int index, int selected)
    {
        // Must be set before the command, since the palette opens on the category remembered here.
        app.m_nFavoriteLastSelect = index;
        // A failing ASSERT in this helper returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(frame->OnCommand(ID_NAVI_FAVOURITES_PALETTE));
        ASSERT_NE(Palette(), nullptr);
        Palette()->GetPreview()->SetSelection(selected);
    }
    // Searched for anew on each call, because the commands open and close palettes and a kept
    // pointer could go stale. It is null while no palette is open, and Preview() relies on one
    // being there.
    qelSymbolToolBar* Palette() { return frame->findChild<qelSymbolToolBar*>(); }
    qelObjectPreviewView* Preview() { return Palette()->GetPreview(); }
    // The shown names in order, each followed by a bar: tiles x and y give "x|y|", an empty
    // palette gives "".
    std::string Tiles()
    {
        std::string out;
        for (int i = 0; i < Preview()->GetItemCount(); ++i)
            out += ToQString(Preview()->GetItem(i)->m_strName).toStdString() + "|";
        return out;
    }
    // Lists every file sorted by name, info.txt included, so a leftover file fails a comparison
    // just as a missing one does.
    std::string Files(const CString& folder)
    {
        std::string out;
        for (const QString& f : QDir(ToQString(folder)).entryList(QDir::Files, QDir::Name))
            out += f.toStdString() + "|";
        return out;
    }
    // The rectangle is handed to the current page and not deleted here; the returned pointer is
    // for selecting and comparing.
    kvoGraphicObject* AddRect()
    {
        const RECT rc{100, 100, 600, 400};
        auto* rect = new kvoRect(&rc, nullptr, 0x311);
        doc->GetCanvas()->GetCurrentPage()->AddChild(rect);
        return rect;
    }

    // The order of these members matters: setup is constructed from app and root's path, and
    // destruction runs backwards, so the data folder outlives the application object.
    FreshDataRoot root;
    qelApp app;
    DocumentAppSetup setup;
    qelMainFrame* frame = nullptr;
    qelDocument* doc = nullptr;
    qelView* view = nullptr;
    CString favourites;
    std::vector<Box> boxes;
    // Used from the front. An answer left over would go to the next box, so tests assign the whole
    // list rather than append to it.
    std::vector<int> answers;
};

// Each case starts from the same two folders and moves tile x of "a". In the first, "b" already
// has an x, so the part arrives there as x_2, "a" keeps only y, and the palette switches to "b"
// with index 1 selected.
TEST_F(PaletteLists, MovingToAnotherCategory)
{
    struct Case {
        const char* what;
        UINT command;        // 1624 + target index
        bool removeSource;   // the source file is gone before the move
        std::string source;  // source folder's order file afterwards
        std::string target;  // target's order file afterwards
        std::string targetFiles;
        std::string tiles;   // what the palette shows afterwards
    };
    // Categories sort as a, b: "a" holds x and y, "b" holds x already.
    const Case cases[] = {
        {"a name in use becomes name_2", 1625, false, "y\r\n", "x\r\nx_2\r\n", "info.txt|x.dmv|x_2.dmv|", "x|x_2|"},
        {"the category it is in", 1624, false, "x\r\ny\r\n", "x\r\n", "info.txt|x.dmv|", "x|y|"},
        {"a copy that fails", 1625, true, "x\r\ny\r\n", "x\r\n", "info.txt|x.dmv|", "x|y|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, such as x_2.dmv, which would change the name the next
        // move picks.
        QDir(ToQString(favourites)).removeRecursively();
        const CString a = Category("a", {"x", "y"});
        const CString b = Category("b", {"x"});
        ShowFavourites(0, 0);
        // The file goes only after the palette has shown it, so there is still a tile to move but
        // nothing to copy. Both order files and the tiles must then stay as they were.
        if (c.removeSource) {
            ASSERT_TRUE(DeleteFile(JoinPath(a, "x.dmv")));
        }
        ASSERT_TRUE(frame->GetRoute().IsEnabled(c.command));
        ASSERT_TRUE(frame->OnCommand(c.command));
        EXPECT_EQ(ReadBytes(JoinPath(a, "info.txt")), c.source);
        EXPECT_EQ(ReadBytes(JoinPath(b, "info.txt")), c.target);
        EXPECT_EQ(Files(b), c.targetFiles);
        EXPECT_EQ(Tiles(), c.tiles);
        // This holds for the failed copy too: it changes nothing and shows no message.
        EXPECT_TRUE(boxes.empty());
        // Only a move that succeeds removes the source file and takes the palette along to the
        // target category.
        if (c.command == 1625 && !c.removeSource) {
            EXPECT_FALSE(FileExistsAt(JoinPath(a, "x.dmv")));
            EXPECT_EQ(app.m_nFavoriteLastSelect, 1);
            EXPECT_EQ(Preview()->GetSelectedIndex(), 1);
        }
        // Closing the palette writes the order it shows, no other.
        ASSERT_TRUE(frame->OnCommand(ID_NAVI_PICTURE_PALETTE));
        EXPECT_EQ(ReadBytes(JoinPath(b, "info.txt")), c.target);
    }
}

TEST_F(PaletteLists, MovingToANewCategoryAsksForItsName)
{
    // With a single category 1624 stands for "a" itself, which makes 1625 the first id past the
    // list.
    const CString a = Category("a", {"x"});
    int dialogs = 0;
    // The runner takes the place of running the dialog: it counts the call and answers as if
    // Cancel had been pressed.
    qelView::SetDialogRunner([&](QDialog*) {
        ++dialogs;
        return int(IDCANCEL);
    });
    ShowFavourites(0, 0);
    // The id past the last category makes one; cancelling moves nothing.
    ASSERT_TRUE(frame->OnCommand(1625));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Files(a), "info.txt|x.dmv|");
    EXPECT_EQ(Tiles(), "x|");
}

TEST_F(PaletteLists, DeletingAsksAndSelectsTheNeighbour)
{
    const CString a = Category("a", {"x", "y", "z"});
    ShowFavourites(0, 2);
    // Refusing comes first, so the same tile z is still there for the accepted deletion below.
    answers = {IDNO};
    ASSERT_TRUE(frame->OnCommand(ID_PALETTE_DELETE));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("zをお気に入りから削除します。よろしいですか?"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("お気に入りからの削除"));
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(Tiles(), "x|y|z|");

    // The last goes: the new last is selected.
    answers = {IDYES};
    ASSERT_TRUE(frame->OnCommand(ID_PALETTE_DELETE));
    EXPECT_EQ(Tiles(), "x|y|");
    EXPECT_EQ(Preview()->GetSelectedIndex(), 1);
    EXPECT_EQ(Files(a), "info.txt|x.dmv|y.dmv|");
    EXPECT_EQ(ReadBytes(JoinPath(a, "info.txt")), "x\r\ny\r\n");
    // The only one goes: nothing is selected.
    Preview()->SetSelection(0);
    // Two answers for two commands with only one selection made: x at index 0 goes, y moves up to
    // index 0, and it has to be selected by the deletion itself for the second command to find it.
    answers = {IDYES, IDYES};
    ASSERT_TRUE(frame->OnCommand(ID_PALETTE_DELETE));
    ASSERT_TRUE(frame->OnCommand(ID_PALETTE_DELETE));
    EXPECT_EQ(Tiles(), "");
    EXPECT_EQ(Preview()->GetSelectedIndex(), -1);
    // The order file stays behind with no content; it is not removed with the last part.
    EXPECT_EQ(ReadBytes(JoinPath(a, "info.txt")), "");
    // Nothing selected: nothing asked.
    boxes.clear();
    // The command still counts as handled when there is nothing to delete, so only the missing
    // question shows that it did nothing.
    ASSERT_TRUE(frame->OnCommand(ID_PALETTE_DELETE));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PaletteLists, TheMapPaletteSpeaksOfMaps)
{
    const CString maps = JoinPath(app.m_strCommonDataFolder, U("地図/デフォルト"));
    ASSERT_TRUE(CreateFolderTree(maps));
    WritePart(maps, "駅前");
    ASSERT_TRUE(WriteOrderFile(JoinPath(maps, "info.txt"), {U("駅前")}));
    ASSERT_TRUE(frame->OnCommand(ID_NAVI_MAP_PALETTE));
    Preview()->SetSelection(0);
    // Answering no keeps the part and its selection for the rename command that follows.
    answers = {IDNO};
    ASSERT_TRUE(frame->OnCommand(ID_PALETTE_DELETE));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("駅前を地図から削除します。よろしいですか?"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("地図リストからの削除"));
    QString caption;
    qelView::SetDialogRunner([&](QDialog* d) {
        caption = d->windowTitle();
        return int(IDCANCEL);
    });
    ASSERT_TRUE(frame->OnCommand(ID_PALETTE_RENAME));
    EXPECT_EQ(caption, QStringLiteral("地図の名前変更"));
}

TEST_F(PaletteLists, RenamingRefusesBadNamesAndRenamesTheFile)
{
    const CString a = Category("a", {"x", "y"});
    ShowFavourites(0, 1);
    struct Try {
        const char* typed;
        const char* refusal;  // nullptr: taken
    };
    // All tries run in one open dialog, so the name that is taken must come last: accepting it
    // ends the dialog. The third name is refused because the category already holds x.
    const Try tries[] = {
        {"", "名前を入力してください。"},
        {"a/b", "以下の半角文字はお使いいただけません。\n\n\t\\ / : * ? \" < > |"},
        {"x", "xは既に存在します。\n別の名前を入力してください。"},
        {"玄関", nullptr},
    };
    QString caption;
    int maxLength = 0;
    qelView::SetDialogRunner([&](QDialog* d) {
        // Any other dialog is cancelled, which leaves caption empty and makes the checks after the
        // command fail.
        auto* dialog = qobject_cast<qelObjectNameInputDialog*>(d);
        if (!dialog)
            return int(IDCANCEL);
        caption = dialog->windowTitle();
        maxLength = dialog->GetEdit()->maxLength();
        // The runner replaces the dialog's own loop, so it must be shown by hand; otherwise
        // isVisible() below would say nothing about a refusal keeping it open.
        dialog->show();
        EXPECT_EQ(dialog->GetEdit()->text(), QStringLiteral("y"));
        for (const Try& t : tries) {
            SCOPED_TRACE(t.typed);
            boxes.clear();
            dialog->GetEdit()->setText(QString::fromUtf8(t.typed));
            dialog->accept();
            if (t.refusal) {
                EXPECT_EQ(boxes.size(), 1u);
                // ASSERT cannot be used in a lambda that returns int, so the count is only
                // expected and the empty case is guarded before boxes[0] is read.
                EXPECT_EQ(boxes.empty() ? QString() : boxes[0].text, QString::fromUtf8(t.refusal));
                EXPECT_TRUE(dialog->isVisible()) << "the dialog stays";
            } else {
                EXPECT_TRUE(boxes.empty());
            }
        }
        // Passes on what the last accept() decided, so the rename goes ahead only if the good name
        // was really taken.
        return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
    });
    ASSERT_TRUE(frame->OnCommand(ID_PALETTE_RENAME));
    EXPECT_EQ(caption, QStringLiteral("お気に入りの名前変更"));
    EXPECT_EQ(maxLength, 30);
    EXPECT_EQ(Files(a), "info.txt|x.dmv|玄関.dmv|");
    EXPECT_EQ(ReadBytes(JoinPath(a, "info.txt")), B("x\r\n玄関\r\n"));
    EXPECT_EQ(Tiles(), "x|玄関|");
    EXPECT_EQ(Preview()->GetSelectedIndex(), 1);
}

TEST_F(PaletteLists, ReorderingWritesTheOrderAtEachStep)
{
    const CString a = Category("a", {"p", "q", "r", "s"});
    ShowFavourites(0, 0);
    // Asks the command route, so it reflects the selection at the moment of the call.
    auto enabled = [&](UINT id) { return bool(frame->GetRoute().IsEnabled(id)); };
    EXPECT_FALSE(enabled(ID_PALETTE_MOVE_UP));
    EXPECT_FALSE(enabled(ID_PALETTE_MOVE_FIRST));
    EXPECT_TRUE(enabled(ID_PALETTE_MOVE_DOWN));
    EXPECT_TRUE(enabled(ID_PALETTE_MOVE_LAST));

    struct Step {
        int select;
        UINT command;
        std::string tiles;
        int selected;
    };
    // Each step works on the order the one before left. From p q r s, index 2 is r, which goes
    // first: r p q s. Then index 1 is p, which moves down to 2: r q p s. The last step moves the
    // last tile down and must change nothing.
    const Step steps[] = {
        {2, ID_PALETTE_MOVE_FIRST, "r|p|q|s|", 0},
        {1, ID_PALETTE_MOVE_DOWN, "r|q|p|s|", 2},
        {1, ID_PALETTE_MOVE_UP, "q|r|p|s|", 0},
        {0, ID_PALETTE_MOVE_LAST, "r|p|s|q|", 3},
        {3, ID_PALETTE_MOVE_DOWN, "r|p|s|q|", 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tiles);
        Preview()->SetSelection(s.select);
        ASSERT_TRUE(frame->OnCommand(s.command));
        EXPECT_EQ(Tiles(), s.tiles);
        EXPECT_EQ(Preview()->GetSelectedIndex(), s.selected);
        std::string order = s.tiles;
        // Turns the expected tiles into the expected file, "r|p|" into "r\r\np\r\n". Each
        // replacement is two characters long, so the search resumes two further on.
        for (size_t at = 0; (at = order.find('|', at)) != std::string::npos; at += 2)
            order.replace(at, 1, "\r\n");
        EXPECT_EQ(ReadBytes(JoinPath(a, "info.txt")), order);
    }
    // The last step left index 3 of four selected, the mirror image of the checks at the start.
    EXPECT_FALSE(enabled(ID_PALETTE_MOVE_DOWN));
    EXPECT_FALSE(enabled(ID_PALETTE_MOVE_LAST));
    EXPECT_TRUE(enabled(ID_PALETTE_MOVE_UP));
}

// --- the settings menu's favourites submenu ---

class FavouritesSubmenu : public PaletteLists {
protected:
    // Found by position, the sixth entry of the menu bar, so a menu inserted before it would break
    // these tests.
    QMenu* Settings() { return frame->GetMainMenu()->actions()[5]->menu(); }
    // Found by its text, null if the menu has no such entry. Open() uses the result unchecked.
    QAction* Entry()
    {
        for (QAction* a : Settings()->actions())
            if (a->text() == QString::fromUtf8(kMainFavoriteMenuText))
                return a;
        return nullptr;
    }
    // Entering the menu bar, then the submenu's entries as "id text".
    std::vector<std::string> Open()
    {
        // The submenu is filled when the settings menu is about to show, so the signal is sent by
        // hand instead of opening the menu on screen.
        emit Settings()->aboutToShow();
        std::vector<std::string> out;
        for (QAction* a : Entry()->menu()->actions())
            out.push_back(a->isSeparator() ? "-" : std::to_string(a->data().toUInt()) + " " + a->text().toStdString());
        return out;
    }
};

TEST_F(FavouritesSubmenu, ListsTheCategoriesAndAddsOne)
{
    using V = std::vector<std::string>;
    // With no category there is no separator, and the adding entry has the first id, 1524. Two
    // categories push it to 1526.
    EXPECT_EQ(Open(), (V{"1524 新規分類追加..."}));
    Category("チラシ素材", {});
    Category("外観", {});
    const V two{"1524 チラシ素材", "1525 外観", "-", "1526 新規分類追加..."};
    EXPECT_EQ(Open(), two);
    EXPECT_EQ(Open(), two) << "built anew, not added to";
    EXPECT_TRUE(Entry()->isEnabled());

    // Chosen from the menu, a category takes the selected object.
    view->SelectObject(AddRect(), FALSE);
    Open();
    emit Settings()->aboutToShow();
    // The action is looked up after the menu was last rebuilt, as actions from an earlier build
    // may be gone.
    Entry()->menu()->actions()[0]->trigger();
    EXPECT_TRUE(FileExistsAt(JoinPath(favourites, U("チラシ素材/新規1.dmv"))));

    // The page list greys the entry.
    struct List : qelPageList {
        // A bare page list that gives the command something to open. It reports the canvas's pages
        // in their own order and owns its widget as a member.
        explicit List(kvoCanvas* c) : canvas(c) {}
        QWidget widget;
        kvoCanvas* canvas;
        QWidget* GetWidget() override { return &widget; }
        std::vector<kvoPaper*> GetPageOrder() override
        {
            std::vector<kvoPaper*> order;
            for (int i = 0; i < canvas->GetPageCount(); ++i)
                order.push_back(canvas->GetPage(i));
            return order;
        }
        void Refresh() override {}
    };
    auto old = qelMainFrame::SetPageListFactory([](QWidget*, qelDocument* d, kvoView*) {
        return std::unique_ptr<qelPageList>(new List(d->GetCanvas()));
    });
    ASSERT_TRUE(frame->OnCommand(ID_PAGE_LIST));
    // The factory is static and would outlast the test; it is needed only while the command
    // creates the list.
    qelMainFrame::SetPageListFactory(old);
    ASSERT_NE(frame->GetPageList(), nullptr);
    EXPECT_TRUE(Open().empty());
    EXPECT_FALSE(Entry()->isEnabled());
}

TEST_F(FavouritesSubmenu, StopsBeforeTheMoveCommands)
{
    // 120 categories: the ids end at 1623 with the entry that adds one.
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(CreateFolderTree(JoinPath(favourites, CString(QString::asprintf("c%03d", i).toLatin1().constData()))));
    const std::vector<std::string> entries = Open();
    // 99 categories take 1524 to 1622, then come the separator and the adding entry at 1623. The
    // remaining 21 categories are left out, because 1624 is the first move command.
    ASSERT_EQ(entries.size(), 101u);
    EXPECT_EQ(entries[98], "1622 c098");
    EXPECT_EQ(entries[99], "-");
    EXPECT_EQ(entries[100], "1623 新規分類追加...");
}

// --- the company palette's parts ---

class CompanyParts : public PaletteLists {
protected:
    CString Folder() { return JoinPath(app.m_strCommonDataFolder, U("自社情報/デフォルト")); }
    // Writes a small plain image under the fixture's data folder and returns its full path. The
    // format follows from the suffix in the name.
    QString Picture(const char* name, const QColor& colour)
    {
        const QString path = ToQString(root.path()) + "/pictures/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(CompanyParts, TheOrderFileListsPicturesAndFieldsWithAValue)
{
    CUserInfo& info = app.m_userInfo;
    const CString folder = Folder();
    // Object files to be copied: a .dmv logo, and the .dmv beside a .gmv.
    const CString parts = root.path() + "/parts";
    ASSERT_TRUE(CreateFolderTree(parts));
    WritePart(parts, "logo");
    WritePart(parts, "face");
    // The content is deliberately no picture: the portrait can only come out right if the face.dmv
    // beside it is what gets copied.
    ASSERT_TRUE(WriteFileAtomically(parts + "/face.gmv", "not a picture"));
    const QString png = Picture("map.png", Qt::darkGreen);

    struct Case {
        const char* what;
        std::function<void()> enter;
        std::string order;
        // Only pictures get an object file here. Fields such as the company name appear in the
        // order file alone, so this list is shorter than the order.
        std::string files;
        int messages;
    };
    // The cases build on one another: each changes only the fields it names, so the cleared logo
    // is tested with the map, portrait and text fields still entered.
    const Case cases[] = {
        {"nothing entered", [] {}, "", "info.txt|", 0},
        {"a postal mark and a blank name are no values",
         [&] {
             info.ZIP = U("〒");
             info.FamilyName = "";
             info.FirstName = "";
         },
         "", "info.txt|", 0},
        {"pictures of every kind and some fields",
         [&] {
             info.map = FromQString(png);
             info.logo = parts + "/logo.dmv";
             info.Portrait = parts + "/face.gmv";
             info.Company = U("三葉不動産");
             info.ZIP = U("150-0001");
             // The family name is still empty from the case before, so this also shows that one
             // half of the name is enough to list the person.
             info.FirstName = U("花子");
             info.PortableNumber = "090";
         },
         B("簡易地図\r\nロゴ\r\n似顔絵\r\n会社名\r\n郵便番号\r\n担当者（姓名）\r\n携帯番号\r\n"),
         "info.txt|ロゴ.dmv|似顔絵.dmv|簡易地図.dmv|", 0},
        {"a cleared logo goes, with its file",
         [&] { info.logo = ""; },
         B("簡易地図\r\n似顔絵\r\n会社名\r\n郵便番号\r\n担当者（姓名）\r\n携帯番号\r\n"),
         "info.txt|似顔絵.dmv|簡易地図.dmv|", 0},
        {"a picture that cannot be read is told and not kept",
         [&] { info.map = root.path() + "/pictures/gone.png"; },
         B("似顔絵\r\n会社名\r\n郵便番号\r\n担当者（姓名）\r\n携帯番号\r\n"), "info.txt|似顔絵.dmv|", 1},
    };
    // Starts from a known state, so that "nothing entered" does not depend on what the fields held
    // before.
    for (int i = 0; i < CUserInfo::kFieldCount; ++i)
        info.Field(i).Empty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        c.enter();
        view->BuildCompanyInfoObjects();
        EXPECT_EQ(ReadBytes(JoinPath(folder, "info.txt")), c.order);
        EXPECT_EQ(Files(folder), c.files);
        EXPECT_EQ(int(boxes.size()), c.messages);
        if (c.messages) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("画像ファイルの読み込みに失敗しました。"));
        }
    }
    // Copies are the object files unchanged; the PNG became one picture.
    EXPECT_EQ(ReadBytes(JoinPath(folder, U("似顔絵.dmv"))), ReadBytes(parts + "/face.dmv"));
    // The case before dropped the map, so this build has to create its file again from the PNG.
    info.map = FromQString(png);
    view->BuildCompanyInfoObjects();
    kvoGraphicObject* object = nullptr;
    ASSERT_TRUE(ReadObjectFile(JoinPath(folder, U("簡易地図.dmv")), &object, doc, nullptr, nullptr, nullptr));
    // The object read belongs to the caller, so it is put under a unique_ptr at once and freed
    // even if a later check fails.
    std::unique_ptr<kvoGraphicObject> owned(object);
    EXPECT_EQ(object->GetKind(), 0x103u);
    // An empty source answers FALSE.
    EXPECT_FALSE(view->CopyCompanyPicture("", U("ロゴ")));
}

TEST_F(CompanyParts, TheWizardsOKRebuildsThePalette)
{
    // Stands in for the wizard: it fills in two fields, saves, and returns the outcome as the
    // wizard's answer. Only these two fields may then appear in the order file.
    app.SetCompanyInfoWizard([&](CUserInfo& entered) {
        entered.Company = U("三葉不動産");
        entered.TEL = "03-0000-0000";
        return entered.Save();
    });
    ASSERT_TRUE(frame->OnCommand(ID_COMPANY_INFO_EDIT));
    EXPECT_EQ(ReadBytes(JoinPath(Folder(), "info.txt")), B("会社名\r\n電話番号\r\n"));
    ASSERT_NE(Palette(), nullptr);
    EXPECT_EQ(Palette()->GetPaletteKind(), 1030);
    // The palette closing keeps the new order.
    ASSERT_TRUE(frame->OnCommand(ID_NAVI_PICTURE_PALETTE));
    EXPECT_EQ(ReadBytes(JoinPath(Folder(), "info.txt")), B("会社名\r\n電話番号\r\n"));
    app.SetCompanyInfoWizard(nullptr);
}

// --- the placement scale and the object file of the selection ---

TEST_F(PaletteLists, TheScaleDialogTakesTenToTenThousand)
{
    app.m_nSymbolScale = 0;
    // Stays -1 if the scale dialog is not reached, which the check for 100 would catch.
    int shown = -1;
    struct Try {
        const char* typed;
        bool refused;
    };
    // Both limits are tried from either side: 9 and 10001 are refused, 10 and 10000 taken. "1,000"
    // must be read as 1000, not stop at the comma.
    const Try tries[] = {{"9", true}, {"10001", true}, {"10", false}, {"10000", false}, {"1,000", false}};
    std::vector<int> taken;
    qelView::SetDialogRunner([&](QDialog* d) {
        auto* dialog = qobject_cast<qelScaleDialog*>(d);
        if (!dialog)
            return int(IDCANCEL);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("間取り図の縮尺の設定"));
        shown = dialog->m_nScale;
        dialog->show();
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(dialog, IDC_SCALE_EDIT));
        for (const Try& t : tries) {
            SCOPED_TRACE(t.typed);
            boxes.clear();
            edit->setText(QString::fromUtf8(t.typed));
            // The same dialog is accepted several times, so its result is reset to keep an earlier
            // success from carrying over.
            dialog->setResult(QDialog::Rejected);
            dialog->accept();
            EXPECT_EQ(boxes.size(), t.refused ? 1u : 0u);
            if (!t.refused)
                taken.push_back(dialog->m_nScale);
            if (t.refused && !boxes.empty()) {
                EXPECT_EQ(boxes[0].text, QStringLiteral("間取り図の縮尺は1/10～1/10000の範囲で入力してください。"));
            }
        }
        // The last value taken, 1000, is the one that must reach both the application's field and
        // the stored profile.
        return int(IDOK);
    });
    ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_PLAN_LOAD_SCALE));
    ASSERT_TRUE(frame->OnCommand(ID_PLAN_LOAD_SCALE));
    EXPECT_EQ(shown, 100) << "0 becomes 100 before the dialog";
    EXPECT_EQ(taken, (std::vector<int>{10, 10000, 1000}));
    EXPECT_EQ(app.m_nSymbolScale, 1000);
    EXPECT_EQ(app.GetProfileInt("Symbol", "Scale", 0), 1000u);
}

TEST_F(PaletteLists, TheSelectedObjectBecomesAnObjectFile)
{
    // Given without a suffix; the file is read back as part.dmv, so saving has to add it.
    const QString target = ToQString(root.path()) + "/saved/part";
    QDir().mkpath(QFileInfo(target).path());
    EXPECT_FALSE(frame->GetRoute().IsEnabled(ID_SAVE_OBJECT_FILE)) << "nothing selected";
    kvoGraphicObject* rect = AddRect();
    view->SelectObject(rect, FALSE);
    ASSERT_TRUE(frame->GetRoute().IsEnabled(ID_SAVE_OBJECT_FILE));
    QString title;
    qelView::SetDialogRunner([&](QDialog* d) {
        auto* dialog = qobject_cast<qelSaveObjectDialog*>(d);
        if (!dialog)
            return int(IDCANCEL);
        title = dialog->windowTitle();
        // The title starts as a single blank, not as an empty text.
        EXPECT_EQ(dialog->GetTitleEdit()->text(), QStringLiteral(" "));
        dialog->show();
        dialog->selectFile(target);
        dialog->GetTitleEdit()->setText(QStringLiteral("門扉"));
        dialog->accept();
        return dialog->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
    });
    ASSERT_TRUE(frame->OnCommand(ID_SAVE_OBJECT_FILE));
    EXPECT_EQ(title, QStringLiteral("オブジェクトの登録"));
    kvoGraphicObject* object = nullptr;
    CString first, second;
    ASSERT_TRUE(ReadObjectFile(FromQString(target + ".dmv"), &object, doc, &first, &second, nullptr));
    std::unique_ptr<kvoGraphicObject> owned(object);
    EXPECT_EQ(object->GetKind(), rect->GetKind());
    EXPECT_EQ(ToQString(first), QStringLiteral("門扉"));
    // The typed title ends up in the first string only; the second is stored as a single blank.
    EXPECT_EQ(second, CString(" "));
}

} // namespace
