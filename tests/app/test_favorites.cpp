// The favourites' categories: the list and its order file, the name checks,
// and the manager keeping the palette's remembered category while the user
// adds, moves and deletes.

#include "DialogTestSupport.h"
#include "DocumentTestSupport.h"

#include "app/qelFavoriteDialogs.h"
#include "library/qelFavorites.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>; // UTF-8

// Runs the category dialogs against real folders and compares three views of the same data: the
// folders on disk, the list shown and the order file in code page 932. Root builds the folders and
// the order file, a queued timer answers the name dialog that opens inside OnAdd and OnRename, and
// MessageRecorder gathers the messages and supplies the replies. Expected texts are UTF-8 and pass
// through Sj and Utf8 on the way in and out. The order file is read back after the manager has
// been closed, and the last test follows the manager's result into the view's context menu.
CString Sj(const char* utf8)
{
    return CStringFromUtf8(utf8);
}

std::string Utf8(const CString& s)
{
    return Cp932ToUtf8(s.str());
}

Names Utf8(const std::vector<CString>& names)
{
    Names out;
    for (const CString& n : names)
        out.push_back(Utf8(n));
    return out;
}

// A fresh favourites root holding the given category folders.
struct Root {
    // The same folder is used each time, so a new Root wipes what an earlier one left and two must
    // not be in use together. dir has no closing slash, while root has one.
    QString dir;
    CString root;
    explicit Root(const Names& folders)
    {
        dir = QString::fromLocal8Bit(std::getenv("BRINKELT_ROOT")) + "/fav";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        for (const std::string& f : folders)
            QDir().mkpath(dir + "/" + QString::fromStdString(f));
        root = Sj((dir + "/").toStdString().c_str());
    }
    QString OrderFile() const { return dir + "/info.txt"; }
    void WriteOrder(const char* utf8) const
    {
        QFile f(OrderFile());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Converted and written without text mode, so the \r\n in the test's string reaches the
        // file unchanged.
        const std::string bytes = Utf8ToCp932(utf8);
        f.write(bytes.data(), qint64(bytes.size()));
    }
    std::string ReadOrder() const
    {
        QFile f(OrderFile());
        // The marker keeps an absent order file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? Cp932ToUtf8(f.readAll().toStdString()) : "<missing>";
    }
    bool Has(const char* folder) const { return QDir(dir + "/" + QString::fromUtf8(folder)).exists(); }
};

std::vector<std::string> Said(const MessageRecorder& messages)
{
    std::vector<std::string> out;
    for (const CString& t : messages.texts)
        out.push_back(Utf8(t));
    return out;
}

// The name dialog the manager opens next: the name typed and OK pressed;
// a refused name leaves it open, and it is then cancelled.
void AnswerNameDialog(const char* utf8, std::string* shownName = nullptr)
{
    // Must be called before OnAdd or OnRename, which block while the name dialog is open. The
    // timer fires in that dialog's own event loop. The pointers are copied, not the text behind
    // them, so both targets have to live until then.
    QTimer::singleShot(0, [=] {
        auto* d = qobject_cast<qelFavoriteFolderNameDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        auto* edit = FindItem<QLineEdit>(*d, IDC_FAVORITE_NAME);
        if (shownName)
            *shownName = edit->text().toStdString();
        edit->setText(QString::fromUtf8(utf8));
        FindItem<QPushButton>(*d, IDOK)->click();
        // Still visible means the name was refused. Without the reject the dialog would stay open
        // and the manager's call would never return.
        if (d->isVisible())
            d->reject();
    });
}

const std::string kM3Abc = "abcは既に存在します。別の分類名を入力してください。";

TEST(FavoriteCategories, TheListFollowsTheOrderFile)
{
    struct Case {
        const char* name;
        const char* order; // NULL: no order file
        bool readOnly;
        Names shown;
    };
    // An order file decides both the order and what is listed: in the first case ソ棟 exists on disk
    // but is left out. In the second, "..", the blank line, "." and 春/x are no plain folder names
    // and なし has no folder, which leaves 秋 and ソ棟. Without an order file, or with a read-only one,
    // all three folders come sorted by their code page 932 bytes.
    const Case cases[] = {
        {"order file", "秋\r\n春\r\n", false, {"秋", "春"}},
        {"missing folders and non-names dropped", "..\r\n\r\n秋\r\nなし\r\n.\r\n春/x\r\nソ棟\r\n", false,
         {"秋", "ソ棟"}},
        // Code page 932 puts 秋 (0x8F48) before 春 (0x8F74).
        {"no order file: by name", nullptr, false, {"ソ棟", "秋", "春"}},
        {"read-only order file: by name", "秋\r\n", true, {"ソ棟", "秋", "春"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Root r({"春", "秋", "ソ棟"});
        if (c.order)
            r.WriteOrder(c.order);
        if (c.readOnly)
            QFile(r.OrderFile()).setPermissions(QFile::ReadOwner);
        EXPECT_EQ(Utf8(LoadFavoriteCategories(r.root)), c.shown);
        // Makes the file writable again, so that no read-only file is left behind for the next
        // Root to clear away.
        QFile(r.OrderFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(FavoriteCategories, NameChecks)
{
    struct Case {
        const char* typed;
        const char* said; // NULL: accepted
    };
    // Kept in a variable because the table stores pointers into it.
    const std::string m2 = Utf8(Sj(favoritetext::kForbidden));
    // The second byte of ソ in code page 932 is 0x5C, the same as a backslash. ソ棟 must be accepted
    // all the same, so the check has to go by characters and not by bytes.
    const Case cases[] = {
        {"", favoritetext::kEnterName},  {"a/b", m2.c_str()}, {"a\\b", m2.c_str()},   {"x:y", m2.c_str()},
        {"|", m2.c_str()},               {"ABC", kM3Abc.c_str() + 0}, {"ソ棟", nullptr}, {"季節", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MessageRecorder messages;
        QListWidget existing;
        // The one name already taken. The typed ABC collides with it, so names are compared
        // without regard to case, and the message then shows ABC as it was typed.
        existing.addItem(QStringLiteral("abc"));
        qelFavoriteFolderNameDialog d;
        d.m_pExisting = &existing;
        d.m_strCaption = Sj("お気に入りの分類の追加");
        // Shown without a modal loop: accept() can be called directly, and isVisible() then tells
        // whether the name was refused.
        d.show();
        auto* edit = FindItem<QLineEdit>(d, IDC_FAVORITE_NAME);
        edit->setText(QString::fromUtf8(c.typed));
        d.accept();
        if (!c.said) {
            EXPECT_TRUE(messages.texts.empty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(Utf8(d.m_strName), c.typed);
            continue;
        }
        ASSERT_EQ(messages.texts.size(), 1u);
        // M3 names the name as the list holds it.
        const std::string expected = std::string(c.said) == kM3Abc ? "ABCは既に存在します。別の分類名を入力してください。"
                                                                    : Utf8(Sj(c.said));
        EXPECT_EQ(Utf8(messages.texts[0]), expected);
        EXPECT_TRUE(d.isVisible()) << "a refused name keeps the dialog open";
        // After a refusal the whole text is selected, so the next key replaces it. An empty field
        // has nothing to select.
        if (*c.typed)
            EXPECT_EQ(edit->selectedText(), edit->text());
    }
}

TEST(FavoriteArrange, AddingNulAndRenamingToItselfAreRefused)
{
    Root r({"abc", "季節"});
    int index = 0;
    MessageRecorder messages;
    qelFavoriteArrangeDialog d(nullptr, r.root, &index);
    // A device name of the platform cannot be a folder name, whatever its case. Each of the three
    // tries brings one message and leaves the list as it was.
    for (const char* nul : {"nul", "NUL", "Nul"}) {
        AnswerNameDialog(nul);
        d.OnAdd();
    }
    const std::string m5 = "分類名に使用できない文字が含まれています。\n別の分類名を付けてください。";
    EXPECT_EQ(Said(messages), std::vector<std::string>(3, m5));
    EXPECT_EQ(Utf8(d.GetCategories()), (Names{"abc", "季節"}));

    messages.texts.clear();
    std::string shown;
    // The dialog opens with the current name filled in, which is caught in shown before ABC is
    // typed over it. A change of case alone counts as a duplicate, so the folder keeps its name.
    AnswerNameDialog("ABC", &shown);
    d.OnRename();
    EXPECT_EQ(shown, "abc");
    EXPECT_EQ(Said(messages), (std::vector<std::string>{"ABCは既に存在します。別の分類名を入力してください。"}));
    EXPECT_TRUE(r.Has("abc"));
    d.done(QDialog::Rejected);
}

TEST(FavoriteArrange, TheRememberedCategoryFollowsAddMoveAndDelete)
{
    Root r({"a", "b", "c", "d"});
    r.WriteOrder("a\r\nb\r\nc\r\nd\r\n");
    int index = 2; // "c"
    MessageRecorder messages;
    // The manager works on the caller's index through this pointer, so the variable must outlive
    // the dialog.
    qelFavoriteArrangeDialog d(nullptr, r.root, &index);
    auto* list = FindItem<QListWidget>(d, IDC_FAVORITE_LIST);
    // Looks the name up anew at each call through the current index. The checks therefore follow
    // the category itself, whatever number it has by then.
    auto remembered = [&] { return Utf8(d.GetCategories()[size_t(index)]); };

    list->setCurrentRow(1);
    AnswerNameDialog("new"); // before "b": the index moves on
    d.OnAdd();
    // The new row went in at 1, ahead of c, so the index rose from 2 to 3.
    EXPECT_EQ(Utf8(d.GetCategories()), (Names{"a", "new", "b", "c", "d"}));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(remembered(), "c");
    EXPECT_TRUE(r.Has("new"));

    list->setCurrentRow(3);
    // c itself moves from row 3 to 2 and takes the index and the selection along. The two moves
    // down then bring it to row 4, the end of the list.
    d.OnMoveUp();
    EXPECT_EQ(remembered(), "c");
    EXPECT_EQ(list->currentRow(), 2);
    d.OnMoveDown();
    d.OnMoveDown();
    EXPECT_EQ(remembered(), "c");
    EXPECT_EQ(Utf8(d.GetCategories()), (Names{"a", "new", "b", "d", "c"}));

    list->setCurrentRow(0);
    // The reply to the delete question has to be in place before OnDelete asks it.
    messages.answers = {IDOK};
    d.OnDelete(); // before it: the index steps back
    EXPECT_EQ(remembered(), "c");
    EXPECT_FALSE(r.Has("a"));
    // Deleting leaves no row selected, which is why the next name is appended and not inserted.
    EXPECT_EQ(list->currentRow(), -1);
    AnswerNameDialog("end"); // nothing selected: appended, the index stays
    d.OnAdd();
    EXPECT_EQ(Utf8(d.GetCategories()), (Names{"new", "b", "d", "c", "end"}));
    EXPECT_EQ(remembered(), "c");

    list->setCurrentRow(3);
    messages.answers = {IDOK};
    d.OnDelete(); // the remembered one itself: the index stays in range
    // The index still reads 3, but after c is gone that is the entry "end", the last of four.
    EXPECT_EQ(index, 3);
    d.done(QDialog::Rejected);
    // Read after done(), and it holds the final order with neither a nor c.
    EXPECT_EQ(r.ReadOrder(), "new\r\nb\r\nd\r\nend\r\n");
}

TEST(FavoriteArrange, DeletingAsksAndKeepsWhatCannotGo)
{
    Root r({"keep", "full", "gone"});
    r.WriteOrder("keep\r\nfull\r\ngone\r\n");
    // The temporary QFile closes at the end of the statement and leaves an empty file, so the
    // folder has something in it to lose.
    QFile(r.dir + "/keep/x.dmv").open(QIODevice::WriteOnly);
    QDir().mkpath(r.dir + "/full/sub");
    int index = 0;
    MessageRecorder messages;
    qelFavoriteArrangeDialog d(nullptr, r.root, &index);
    auto* list = FindItem<QListWidget>(d, IDC_FAVORITE_LIST);

    // A cancelled question leaves the folder in place, and the question is the only message.
    messages.answers = {IDCANCEL};
    list->setCurrentRow(0);
    d.OnDelete();
    EXPECT_TRUE(r.Has("keep"));
    EXPECT_EQ(Said(messages),
              (std::vector<std::string>{"分類keepと、その中のお気に入りをすべて削除します。よろしいですか？"}));

    // A sub-folder keeps the folder: it stays listed, and the user is told.
    messages.texts.clear();
    messages.answers = {IDOK};
    list->setCurrentRow(1);
    d.OnDelete();
    EXPECT_TRUE(r.Has("full"));
    // The first text is the question, the second tells the user that the folder could not be
    // removed.
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(Utf8(d.GetCategories()), (Names{"keep", "full", "gone"}));

    // A folder that vanished goes without a question.
    QDir(r.dir + "/gone").removeRecursively();
    messages.texts.clear();
    list->setCurrentRow(2);
    // With no folder on disk there is nothing to confirm, so the row is dropped without a message.
    d.OnDelete();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(Utf8(d.GetCategories()), (Names{"keep", "full"}));
    d.done(QDialog::Rejected);
}

TEST(FavoriteArrange, ClosingWritesTheOrderOrSaysWhyNot)
{
    {
        SCOPED_TRACE("an empty list stays open");
        Root r({});
        int index = 0;
        MessageRecorder messages;
        qelFavoriteArrangeDialog d(nullptr, r.root, &index);
        d.show();
        // With no category there is nothing to rename, so the button is disabled.
        EXPECT_FALSE(FindItem<QPushButton>(d, IDC_FAVORITE_RENAME)->isEnabled());
        // Closing is refused while the list is empty. The same button closes the manager once a
        // category has been added below.
        FindItem<QPushButton>(d, IDCANCEL)->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Said(messages), (std::vector<std::string>{
                                      "お気に入りの分類が登録されいません。\n少なくとも1つは分類を登録する必要があります。"}));
        AnswerNameDialog("季節");
        FindItem<QPushButton>(d, IDC_FAVORITE_ADD)->click();
        FindItem<QPushButton>(d, IDCANCEL)->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(r.ReadOrder(), "季節\r\n");
        // Code page 932 bytes.
        QFile f(r.OrderFile());
        // ReadOrder decodes what it reads, so the file is opened again here to compare the raw
        // bytes.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), Utf8ToCp932("季節") + "\r\n");
    }
    {
        SCOPED_TRACE("a read-only order file");
        Root r({"b", "a"});
        r.WriteOrder("b\r\n");
        QFile(r.OrderFile()).setPermissions(QFile::ReadOwner);
        int index = 0;
        MessageRecorder messages;
        qelFavoriteArrangeDialog d(nullptr, r.root, &index);
        EXPECT_EQ(Utf8(d.GetCategories()), (Names{"a", "b"})) << "not read: the folders by name";
        d.show();
        FindItem<QPushButton>(d, IDCANCEL)->click();
        // The manager still tries to write on closing and reports the failure. The old line stays
        // in the file, as the next check shows.
        EXPECT_EQ(Said(messages), (std::vector<std::string>{"インデックスファイルの書き込みに失敗しました"}));
        EXPECT_EQ(r.ReadOrder(), "b\r\n");
        QFile(r.OrderFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(FavoriteFolderDialog, MakesTheFolderAndAppendsToTheOrderFile)
{
    Root r({"春", "hidden"});
    r.WriteOrder("春\r\n");
    MessageRecorder messages;
    qelFavoriteFolderDialog d(nullptr, r.root);
    auto* list = FindItem<QListWidget>(d, IDC_FAVORITE_EXISTING);
    // The list comes from the order file: the folder hidden exists but is not shown.
    ASSERT_EQ(list->count(), 1);
    auto* edit = FindItem<QLineEdit>(d, IDC_FAVORITE_NEW_NAME);
    EXPECT_EQ(edit->maxLength(), 50);
    d.show();
    // A folder the order file does not list still cannot be made twice.
    edit->setText("hidden");
    // The existing list cannot reveal this clash, so the disk has to be checked as well. The
    // refusal keeps the dialog open for the second name.
    d.accept();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Said(messages), (std::vector<std::string>{
                                  "分類名に使用できない文字が含まれています。\r\n別の分類名を付けてください。"}));
    edit->setText(QString::fromUtf8("ソ棟"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Utf8(d.m_strName), "ソ棟");
    EXPECT_TRUE(r.Has("ソ棟"));
    // The new name is added after the old line, and hidden stays unlisted even though its folder
    // exists.
    EXPECT_EQ(r.ReadOrder(), "春\r\nソ棟\r\n");
}

} // namespace

#include "ViewTestFixture.h"

#include "app/qelApp.h"

#include <QMenu>

// What the manager leaves is what the view's お気に入りの登録 submenu lists.
class FavoritesInTheView : public ViewInFrame {};

TEST_F(FavoritesInTheView, TheSubmenuFollowsTheManagersOrder)
{
    qelApp app;
    app.PrepareFolders();
    const CString root = FavoritesRoot(app.m_strCommonDataFolder);
    for (const char* name : {"住宅", "店舗"})
        ASSERT_TRUE(CreateFolderTree(JoinPath(root, Sj(name))));
    MessageRecorder messages;
    {
        int index = 0;
        qelFavoriteArrangeDialog d(nullptr, CString(), &index);
        auto* list = FindItem<QListWidget>(d, IDC_FAVORITE_LIST);
        // 季節 goes in before row 1, giving 住宅, 季節, 店舗. As the new row is the current one, OnMoveUp
        // then puts it first.
        list->setCurrentRow(1);
        AnswerNameDialog("季節");
        d.OnAdd();
        d.OnMoveUp();
        d.done(QDialog::Rejected);
    }
    EXPECT_TRUE(messages.texts.empty());

    std::vector<std::string> shown;
    // The presenter receives the context menu in place of the user, so its entries can be read
    // without a popup. It gathers the texts of the favourites submenu without the separators.
    qelView::SetMenuPresenter([&](QMenu* menu, QPoint) {
        for (QAction* a : menu->actions())
            if (a->menu() && a->text().contains(QString::fromUtf8("お気に入りの登録")))
                for (QAction* f : a->menu()->actions())
                    if (!f->isSeparator())
                        shown.push_back(f->text().toStdString());
        // Zero stands for no command chosen, so reading the menu sets nothing off.
        return 0u;
    });
    view->OnRButtonDown(MK_RBUTTON, Px(1000, 2500));
    // The categories come in the manager's order, followed by the submenu's own entry for making a
    // new one.
    EXPECT_EQ(shown, (std::vector<std::string>{"季節", "住宅", "店舗", "分類を作成し追加..."}));
}
