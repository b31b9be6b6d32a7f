/*
 * Shows local HTML files in a text browser and routes the links itself. A clicked link arrives at
 * OnBeforeNavigate2, which hands "app:" names to OnAppCmd and turns other local links into a path
 * for Navigate. Navigate also records the page's folder, against which the next relative link is
 * resolved.
 */
#include "controls/CHtmlCtrl.h"

#include "platform/io/CFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QUrl>

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : QTextBrowser(parent)
{
    // Every link passes through OnBeforeNavigate2.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OnBeforeNavigate2(url); });
}

BOOL CHtmlCtrl::CreateFromStatic(UINT nID, QWidget* parent)
{
    QWidget* item = parent ? GetDlgItem(parent, int(nID)) : nullptr;
    if (!item)
        return FALSE;
    setParent(parent);
    setGeometry(item->geometry());
    SetDlgCtrlID(this, int(nID));
    setObjectName(item->objectName());
    setAccessibleName(item->accessibleName());
    // A page laid out by a layout keeps the item's place in it.
    if (QLayout* layout = parent->layout())
        delete layout->replaceWidget(item, this);
    delete item;
    // setParent hides a widget, so it has to be shown again.
    show();
    return TRUE;
}

BOOL CHtmlCtrl::Navigate(const CString& path)
{
    std::string bytes;
    // The file is read before anything changes, so a failure leaves the current page standing.
    if (path.IsEmpty() || !ReadWholeFile(path, bytes))
        return FALSE;
    const QFileInfo info(QString::fromStdString(OsPath(path)));
    // Pictures of the page are found beside it.
    setSearchPaths({info.absolutePath()});
    setHtml(ToQString(CString(bytes.c_str(), int(bytes.size()))));
    return TRUE;
}

BOOL CHtmlCtrl::OnBeforeNavigate2(const QUrl& url)
{
    const QString text = url.toString();
    // "app:Print" passes "Print" on; FALSE here means that no page was loaded.
    if (text.left(4).compare(QStringLiteral("app:"), Qt::CaseInsensitive) == 0) {
        OnAppCmd(FromQString(text.mid(4)));
        return FALSE;
    }
    QString local;
    if (url.isLocalFile())
        local = url.toLocalFile();
    else if (url.isRelative() && !url.path().isEmpty() && !searchPaths().isEmpty())
        local = QDir(searchPaths().first()).filePath(url.path());
    // Remote pages are never fetched: the program shows only its own pages.
    if (local.isEmpty())
        return FALSE;
    return Navigate(FromOsPath(local.toUtf8().toStdString()));
}

void CHtmlCtrl::OnAppCmd(const CString& command)
{
    if (!m_cmdmap)
        return;
    // There is no break after a match, so a name listed twice posts both commands. Posting lets
    // the click finish before the parent acts.
    for (const HTMLCMDMAP* entry = m_cmdmap; entry->name; ++entry)
        if (command.CompareNoCase(entry->name) == 0)
            PostMessage(parentWidget(), WM_COMMAND, entry->nID, 0);
}
