#include "platform/ui/ShellOpen.h"

#include <QProcess>
#include <QStandardPaths>

namespace {
ShellOpenHook& Hook()
{
    static ShellOpenHook hook;
    return hook;
}
} // namespace

void SetShellOpenHook(ShellOpenHook hook)
{
    Hook() = std::move(hook);
}

BOOL ShellOpen(const CString& target)
{
    if (Hook())
        return Hook()(target);
    if (target.IsEmpty())
        return FALSE;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return FALSE;
    return QProcess::startDetached(opener, {ToQString(target)}) ? TRUE : FALSE;
}
