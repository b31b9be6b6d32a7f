// The HTML control: taking a dialog item's place, "app:" links as commands,
// local pages shown and remote ones left alone.
#include "ControlTestSupport.h"

#include "controls/CHtmlCtrl.h"
#include "platform/io/CFile.h"
#include "platform/ui/ControlId.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The null name ends the table, since SetCmdMap is given no count. "open" and "OPEN" differ only
// in case, so one link can match two entries.
const CHtmlCtrl::HTMLCMDMAP kTable[] = {
    {"open", 101},
    {"Print", 102},
    {"OPEN", 103},
    {nullptr, 0},
};

// Writes the bytes as given, so the caller decides the encoding. The file is closed when f goes
// out of scope, so the page is complete on disk before a test loads it.
QString WritePage(const QTemporaryDir& dir, const QString& name, const QByteArray& html)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(html);
    return path;
}

// Turns Qt's path into the program's own string type, which Navigate takes.
CString Local(const QString& path)
{
    return FromOsPath(path.toUtf8().toStdString());
}

} // namespace

TEST(HtmlCtrl, TakesTheStaticItemsPlaceAndId)
{
    RecordingParent dialog;
    auto* item = new QLabel(&dialog);
    SetDlgCtrlID(item, 1200);
    item->setAccessibleName(QStringLiteral("確認"));
    item->setGeometry(12, 30, 200, 120);

    CHtmlCtrl html;
    ASSERT_TRUE(html.CreateFromStatic(1200, &dialog));
    EXPECT_EQ(GetDlgItem(&dialog, 1200), &html);
    EXPECT_EQ(html.parentWidget(), &dialog);
    EXPECT_EQ(html.geometry(), QRect(12, 30, 200, 120));
    EXPECT_EQ(html.accessibleName(), QStringLiteral("確認"));
    // The replaced label must be gone as soon as the call returns, without waiting for the event
    // loop.
    EXPECT_EQ(dialog.findChildren<QLabel*>().size(), 0);

    // No such item: nothing happens to the dialog.
    CHtmlCtrl other;
    const auto before = dialog.children().size();
    EXPECT_FALSE(other.CreateFromStatic(999, &dialog));
    EXPECT_EQ(dialog.children().size(), before);
    EXPECT_EQ(other.parentWidget(), nullptr);
    EXPECT_FALSE(other.CreateFromStatic(1200, nullptr));
    // html is a local object, so the dialog must not be left owning it.
    html.setParent(nullptr);
}

TEST(HtmlCtrl, AppLinksPostTheCommandsOfEveryMatchingEntry)
{
    QTemporaryDir dir;
    const QString page = WritePage(dir, "page.html", "<p>first page</p>");
    struct Case {
        const char* url;
        bool withTable;
        std::vector<WPARAM> posted;
    };
    // Matching ignores case in both the scheme and the name, and goes on after the first hit:
    // "app:open" gives 101 and 103, in table order. An unknown name or a control without a table
    // gives nothing.
    const Case cases[] = {
        {"app:open", true, {101, 103}},
        {"APP:Open", true, {101, 103}},
        {"App:print", true, {102}},
        {"app:close", true, {}},
        {"app:open", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RecordingParent dialog;
        auto* html = new CHtmlCtrl(&dialog);
        if (c.withTable)
            html->SetCmdMap(kTable);
        ASSERT_TRUE(html->Navigate(Local(page)));
        // Emitting the signal directly stands for a click on the link, so the page itself needs no
        // such anchor.
        emit html->anchorClicked(QUrl(QString::fromLatin1(c.url)));
        // Commands that are queued can reach dialog.posted only after events have been processed.
        QCoreApplication::processEvents();
        std::vector<WPARAM> ids;
        for (const PostedMessage& m : dialog.posted) {
            EXPECT_EQ(m.message, WM_COMMAND);
            // The command id travels alone in wParam with lParam 0, the form in which a menu
            // command arrives, not a control notification.
            EXPECT_EQ(m.lParam, 0);
            ids.push_back(m.wParam);
        }
        EXPECT_EQ(ids, c.posted);
        // The page stays where it was.
        EXPECT_EQ(html->toPlainText(), QStringLiteral("first page"));
    }
}

TEST(HtmlCtrl, LocalLinksShowTheirPageRemoteOnesNothing)
{
    QTemporaryDir dir;
    const QString first = WritePage(dir, "first.html", "<p>first</p>");
    // The bytes are not UTF-8, so the page reads correctly below only if it is decoded with that
    // code page.
    WritePage(dir, "second.html", "<p>\x91\xe6\x93\xf1</p>"); // "第二" in the program's code page
    CHtmlCtrl html;
    EXPECT_FALSE(html.Navigate(Local(dir.filePath("missing.html"))));
    ASSERT_TRUE(html.Navigate(Local(first)));

    emit html.anchorClicked(QUrl(QStringLiteral("https://example.invalid/page.html")));
    EXPECT_EQ(html.toPlainText(), QStringLiteral("first"));
    // A relative address is resolved against the page being shown, here first.html in the same
    // directory.
    emit html.anchorClicked(QUrl(QStringLiteral("second.html")));
    EXPECT_EQ(html.toPlainText(), QStringLiteral("第二"));
    // A full file address works as well and leads back to the first page.
    emit html.anchorClicked(QUrl::fromLocalFile(first));
    EXPECT_EQ(html.toPlainText(), QStringLiteral("first"));
}
