#pragma once

// A page of HTML shown by a dialog in the place of one of its static items.
// Links of the form "app:NAME" run commands of the dialog instead of leading
// anywhere; other links show local pages. Remote pages are never fetched.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QTextBrowser>

class CHtmlCtrl : public QTextBrowser {
    Q_OBJECT
public:
    // A name of an "app:" link and the command it posts; a table ends with a
    // null name.
    struct HTMLCMDMAP {
        const char* name;
        UINT nID;
    };

    explicit CHtmlCtrl(QWidget* parent = nullptr);

    // Takes the place, size and id of the parent's item of that id, which
    // goes; FALSE and nothing changed when the parent has no such item.
    BOOL CreateFromStatic(UINT nID, QWidget* parent);

    void SetCmdMap(const HTMLCMDMAP* table) { m_cmdmap = table; }
    // Shows a local page written in the program's code page; FALSE when it
    // cannot be read or is no local file.
    BOOL Navigate(const CString& path);

    // What a click on a link does; TRUE when the link was taken.
    BOOL OnBeforeNavigate2(const QUrl& url);
    // Posts WM_COMMAND with the id of every entry of that name to the parent.
    void OnAppCmd(const CString& command);

    BOOL m_bHideContextMenu = FALSE;

private:
    const HTMLCMDMAP* m_cmdmap = nullptr;
};
