/*
 * Turns each message box call into a button id in one of three ways, tried in this order: the
 * hook, the record file with its scripted answers, a real Qt box. MessageBox and AfxMessageBox
 * only fill in the call, the latter from the stored title and main window. One table of buttons
 * per box type serves both the Qt box and the default answer, so a scripted run can fall back on
 * the same button that the shown box would preselect.
 */
#include "platform/ui/MessageBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Built on first use, so it can be set even while other static objects are still being
// initialised.
MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}

CString& appTitle()
{
    static CString title;
    return title;
}

// Turns null when the window is destroyed; later boxes then simply have no owner.
QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> w;
    return w;
}

// The buttons of a box type, in the order they stand.
std::vector<int> buttonsOf(UINT type)
{
    // The low four bits name the button set; an unknown set gets a single OK.
    switch (type & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

// Keeps a record on one line and its tabs as separators. The backslash is doubled so that a typed
// \n stays distinct from a line break. Working on bytes is enough, as UTF-8 never uses these
// values inside a longer character.
std::string escaped(const QString& s)
{
    std::string out;
    for (char c : s.toStdString()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

void appendRecord(const char* file, const MessageBoxCall& call)
{
    std::string line = escaped(ToQString(call.caption)) + "\t" + std::to_string(call.type) + "\t"
                       + escaped(ToQString(call.text)) + "\n";
    // O_APPEND puts each record at the end, and O_NOFOLLOW refuses a symbolic link as the file.
    // When opening fails the box goes unrecorded but is still answered.
    int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const char* p = line.data();
    size_t left = line.size();
    // write() may take only part of the line or be interrupted by a signal; the loop goes on with
    // the rest and gives up on other errors.
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= size_t(n);
    }
    close(fd);
}

// The next scripted answer, or 0 when the script has run out.
int nextScriptedAnswer()
{
    static size_t used = 0;
    static std::string script;
    const char* env = getenv("BRINKELT_MESSAGEBOX_ANSWERS");
    if (!env)
        return 0;
    // A new script starts from its first answer.
    if (script != env) {
        script = env;
        used = 0;
    }
    // With "6,,7" the calls give 6, 7 and then 0. An entry that is no number also gives 0 but uses
    // up its turn.
    const QStringList answers = QString::fromUtf8(env).split(',', Qt::SkipEmptyParts);
    if (used >= size_t(answers.size()))
        return 0;
    return answers[qsizetype(used++)].trimmed().toInt();
}

int showQtBox(const MessageBoxCall& call)
{
    QMessageBox box(call.owner);
    box.setWindowTitle(ToQString(call.caption));
    box.setText(ToQString(call.text));
    switch (call.type & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    static const struct {
        int id;
        QMessageBox::StandardButton button;
    } kButtons[] = {{IDOK, QMessageBox::Ok},         {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
                    {IDRETRY, QMessageBox::Retry},   {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
                    {IDNO, QMessageBox::No}};
    const std::vector<int> ids = buttonsOf(call.type);
    for (int id : ids)
        for (const auto& b : kButtons)
            if (b.id == id)
                box.addButton(b.button);
    const int def = DefaultMessageBoxAnswer(call.type);
    for (const auto& b : kButtons)
        if (b.id == def)
            box.setDefaultButton(b.button);
    // exec() reports Qt's value for the button, which the same table turns back into an id.
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const auto& b : kButtons)
        if (b.button == pressed)
            return b.id;
    // Closed without a button: Cancel when the box has one, else its default.
    for (int id : ids)
        if (id == IDCANCEL)
            return IDCANCEL;
    return def;
}

} // namespace

void SetMessageBoxHook(MessageBoxHook h)
{
    hook() = std::move(h);
}

int DefaultMessageBoxAnswer(UINT type)
{
    const std::vector<int> ids = buttonsOf(type);
    // The third hex digit counts the default button from 0: 0x104 is Yes/No with index 1, so IDNO.
    // 0x204 points past the two buttons and falls back to the first, IDYES.
    size_t index = (type & 0xF00) >> 8;
    return ids[index < ids.size() ? index : 0];
}

int ShowMessageBox(const MessageBoxCall& call)
{
    // The hook comes first: with one set, nothing is recorded even if the environment asks for it.
    if (hook())
        return hook()(call);
    if (const char* record = getenv("BRINKELT_MESSAGEBOX_RECORD"); record && *record) {
        appendRecord(record, call);
        int answer = nextScriptedAnswer();
        // No button has the id 0, so it can stand for a script without an answer.
        return answer ? answer : DefaultMessageBoxAnswer(call.type);
    }
    return showQtBox(call);
}

int MessageBox(QWidget* owner, const char* text, const char* caption, UINT type)
{
    MessageBoxCall call;
    call.owner = owner;
    call.text = text ? text : "";
    call.caption = caption ? caption : "";
    call.type = type;
    return ShowMessageBox(call);
}

int AfxMessageBox(const char* text, UINT type)
{
    // Without an icon the class library's box carries the exclamation mark
    // for OK boxes and the question mark for Yes/No boxes.
    if ((type & 0xF0) == 0) {
        // A Yes/No box, 0x4, becomes 0x24. The Abort/Retry/Ignore and Retry/Cancel sets stay
        // without an icon.
        switch (type & 0xF) {
        case MB_OK:
        case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    return MessageBox(mainWindow().data(), text, appTitle(), type);
}

void AfxSetAppTitle(const char* title)
{
    appTitle() = title ? title : "";
}

CString AfxGetAppTitle()
{
    return appTitle();
}

void AfxSetMainWindow(QWidget* window)
{
    mainWindow() = window;
}
