/*
 * Passes files and addresses to the desktop and starts programs, reporting each outcome as a
 * number as the Windows shell does. ShellExecuteOpen checks a local target and leaves the rest to
 * xdg-open. FindExecutable takes a longer path: the file's MIME type gives a desktop entry id, the
 * id gives an entry file, and that entry's Exec line, split and with its field codes filled, gives
 * a command. The command has the program as its first element, which is the form WinExec takes.
 * The functions share two stored hooks, each standing in for a last step.
 */
#include "platform/ui/ShellOpen.h"

#include "platform/system/FileSystem.h"
#include "platform/system/Process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The static sits inside the function so that it is built on first use; a hook can then be set
// even while globals elsewhere are still being constructed.
ShellOpenHook& OpenHook()
{
    static ShellOpenHook hook;
    return hook;
}

StartProgramHook& StartHook()
{
    static StartProgramHook hook;
    return hook;
}

// Any value above 32 would serve: ShellOpen tests for more than 32, and the SE_ERR codes all lie
// below that.
constexpr UINT kStarted = 42;

// At least one character must stand before "://", so a target that begins with it counts as a
// path. Addresses skip the local file check in ShellExecuteOpen.
bool IsAddress(const CString& target)
{
    return target.Find("://") > 0 || target.Left(7).CompareNoCase("mailto:") == 0;
}

// 0 when the local file or folder can be read, else the shell's answer.
UINT CheckLocalTarget(const CString& target)
{
    const std::string path = NativePath(target);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        // A missing name is told apart by its folder: for "/a/b.txt" the answer is 2 when "/a"
        // exists and 3 when it does not. A path without a slash is looked for in the current
        // folder, and one directly under the root has "/" as its parent, where substr would give
        // an empty string.
        if (errno == ENOENT) {
            const size_t slash = path.find_last_of('/');
            const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
            return stat(parent.c_str(), &st) == 0 ? SE_ERR_FNF : SE_ERR_PNF;
        }
        // Other failures, such as a plain file standing where a folder is expected, count as a bad
        // path.
        return errno == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_PNF;
    }
    return access(path.c_str(), R_OK) == 0 ? 0 : SE_ERR_ACCESSDENIED;
}

// Unset and empty variables are treated alike and get the usual defaults. The user's own folder
// comes first, so an entry there hides one of the same id in a system folder.
QStringList DataFolders()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString home = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = env.value(QStringLiteral("XDG_DATA_DIRS"));
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList out{home};
    for (const QString& d : dirs.split(u':', Qt::SkipEmptyParts))
        out << d;
    return out;
}

// The applications folder of each data folder, in the order they count.
QStringList ApplicationFolders()
{
    QStringList out;
    for (const QString& d : DataFolders())
        out << d + QStringLiteral("/applications");
    return out;
}

// Returns the full path, or an empty string when no folder has the entry. Each folder is searched
// completely, subfolders included, before the next one, so the order of DataFolders decides
// between duplicates.
QString FindEntryFile(const QString& id)
{
    // An id names a file inside the applications folders, nothing outside.
    if (id.isEmpty() || id.contains(u'/') || id.startsWith(u'.') || !id.endsWith(QStringLiteral(".desktop")))
        return QString();
    for (const QString& apps : ApplicationFolders()) {
        if (QFile::exists(apps + u'/' + id))
            return apps + u'/' + id;
        // "vendor-app.desktop" may stand as vendor/app.desktop.
        QDirIterator it(apps, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Cutting off the folder and its slash leaves "vendor/app.desktop", which becomes
            // "vendor-app.desktop" for the comparison. replace changes this copy, so path still
            // holds the real location.
            QString relative = path.mid(apps.size() + 1);
            if (relative.contains(u'/') && relative.replace(u'/', u'-') == id)
                return path;
        }
    }
    return QString();
}

// The default application of the type as the mimeapps.list files name it,
// the first installed one of the first list that names one; the program it
// starts need not be there, so that its absence can be told as such.
QString DefaultFromMimeAppsLists(const QString& mime)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString configHome = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (configHome.isEmpty())
        configHome = QDir::homePath() + QStringLiteral("/.config");
    QString configDirs = env.value(QStringLiteral("XDG_CONFIG_DIRS"));
    if (configDirs.isEmpty())
        configDirs = QStringLiteral("/etc/xdg");
    // User configuration comes before system configuration, and the applications folders come
    // last.
    QStringList folders{configHome};
    folders << configDirs.split(u':', Qt::SkipEmptyParts) << ApplicationFolders();
    QStringList prefixes;
    // With XDG_CURRENT_DESKTOP set to "ubuntu:GNOME", each folder is tried for
    // ubuntu-mimeapps.list, gnome-mimeapps.list and then the plain mimeapps.list, for which the
    // empty prefix is added last.
    for (const QString& desktop : env.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts))
        prefixes << desktop.toLower() + u'-';
    prefixes << QString();
    for (const QString& folder : folders) {
        for (const QString& prefix : prefixes) {
            QFile f(folder + u'/' + prefix + QStringLiteral("mimeapps.list"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            bool inDefaults = false;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                if (line.startsWith(u'[')) {
                    // Other sections can list the same MIME type, so the flag is worked out again
                    // at each section header.
                    inDefaults = line == QStringLiteral("[Default Applications]");
                    continue;
                }
                const qsizetype eq = line.indexOf(u'=');
                if (!inDefaults || eq < 0 || line.left(eq).trimmed() != mime)
                    continue;
                // For "text/plain=a.desktop;b.desktop" with just b installed, the answer is
                // b.desktop. When none of the ids is installed, the search goes on through the
                // later lines and files.
                for (const QString& id : line.mid(eq + 1).split(u';', Qt::SkipEmptyParts))
                    if (!FindEntryFile(id.trimmed()).isEmpty())
                        return id.trimmed();
            }
        }
    }
    return QString();
}

// The string escapes of a desktop-entry value: \s \n \t \r \\.
QString UnescapeValue(const QString& v)
{
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (v[i] != u'\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar c = v[++i];
        if (c == u's')
            out += u' ';
        else if (c == u'n')
            out += u'\n';
        else if (c == u't')
            out += u'\t';
        else if (c == u'r')
            out += u'\r';
        else if (c == u'\\')
            out += u'\\';
        else
            out += QChar(u'\\'), out += c;
    }
    return out;
}

// Returns false when the file can't be opened, has no Exec value, or has one that does not split
// into at least one argument. In the last case entry has already been partly overwritten, so
// callers must not use it after a failure.
bool ReadEntryFile(const QString& path, DesktopEntry& entry)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool inMain = false;
    QString exec, name, icon;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Further sections can have Exec and Name keys of their own, which must not replace
            // those of the main one.
            inMain = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // The whole key is compared, so a translated "Name[ja]" is passed over. If a key is
        // repeated, the last value counts.
        const QString key = line.left(eq).trimmed();
        // Trimming comes before unescaping, so a space written as \s at either end survives. Exec
        // is unescaped twice, here and in SplitExecLine: four backslashes in the file become two
        // here and one in the argument.
        const QString value = UnescapeValue(line.mid(eq + 1).trimmed());
        if (key == QStringLiteral("Exec"))
            exec = value;
        else if (key == QStringLiteral("Name"))
            name = value;
        else if (key == QStringLiteral("Icon"))
            icon = value;
    }
    if (exec.isEmpty())
        return false;
    entry.file = FromQString(path);
    entry.name = FromQString(name);
    entry.icon = FromQString(icon);
    entry.exec.clear();
    return SplitExecLine(FromQString(exec), entry.exec) && !entry.exec.empty();
}

// What the program looks like from its first bytes: a binary or a script.
// One we may run but not read is left to the start.
bool LooksRunnable(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = f.read(4);
    // The literal is in two pieces because E is a hexadecimal digit and would otherwise be read as
    // part of the \x7f escape.
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!");
}

} // namespace

void SetShellOpenHook(ShellOpenHook hook)
{
    OpenHook() = std::move(hook);
}

void SetStartProgramHook(StartProgramHook hook)
{
    StartHook() = std::move(hook);
}

UINT ShellExecuteOpen(const CString& target)
{
    // The hook comes before every check, so it also receives empty targets and files that do not
    // exist.
    if (OpenHook())
        return OpenHook()(target) ? kStarted : SE_ERR_NOASSOC;
    if (target.IsEmpty())
        return SE_ERR_FNF;
    // The local check comes before the search for xdg-open, so a missing file is reported as
    // missing even on a system without a handler.
    if (!IsAddress(target))
        if (const UINT problem = CheckLocalTarget(target))
            return problem;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return SE_ERR_NOASSOC;
    // The target travels as one list element, so spaces and quotes in it need no escaping. Success
    // means that xdg-open started, not that it managed to open the target.
    return QProcess::startDetached(opener, {ToQString(target)}) ? kStarted : SE_ERR_OOM;
}

BOOL ShellOpen(const CString& target)
{
    return ShellExecuteOpen(target) > 32 ? TRUE : FALSE;
}

// May block for about 16 seconds when xdg-mime hangs: 15 for the answer and one more after the
// kill. The id it prints is not checked for an installed entry here; LoadDesktopEntry finds that
// out.
CString QueryDefaultApplication(const char* mimeType)
{
    if (!mimeType || !*mimeType)
        return CString();
    const QString fromLists = DefaultFromMimeAppsLists(QString::fromUtf8(mimeType));
    if (!fromLists.isEmpty())
        return FromQString(fromLists);
    // The desktop's own stores and the fallbacks of xdg-utils.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return CString();
    QProcess p;
    p.setProgram(tool);
    p.setArguments({QStringLiteral("query"), QStringLiteral("default"), QString::fromUtf8(mimeType)});
    // With the null device as input, the tool cannot sit waiting for something to be typed.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForFinished(15000)) {
        p.kill();
        // Gives the killed process time to end before the QProcess object is destroyed.
        p.waitForFinished(1000);
        return CString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return CString();
    const QString line = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n').value(0);
    // The tool's answer may be a list, of which the first id is taken.
    return FromQString(line.split(u';').value(0).trimmed());
}

BOOL LoadDesktopEntry(const CString& id, DesktopEntry& entry)
{
    const QString path = FindEntryFile(ToQString(id));
    return !path.isEmpty() && ReadEntryFile(path, entry) ? TRUE : FALSE;
}

// Quoted and bare pieces that touch form one argument: a"b c"d gives "ab cd". On FALSE, args may
// still hold the arguments completed before the unclosed quote.
BOOL SplitExecLine(const CString& exec, std::vector<CString>& args)
{
    const QString line = ToQString(exec);
    args.clear();
    QString current;
    // Tells an empty quoted argument from a plain gap: a "" b gives three arguments, while extra
    // blanks between words add none.
    bool inArg = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArg)
                args.push_back(FromQString(current));
            current.clear();
            inArg = false;
            continue;
        }
        inArg = true;
        if (c == u'"') {
            // Inside double quotes a backslash keeps ", `, $ and \ literal.
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                if (line[i] == u'"') {
                    closed = true;
                    break;
                }
                // The backslash is dropped and the next character taken literally, so an escaped
                // quote does not end the argument.
                if (line[i] == u'\\' && i + 1 < line.size())
                    ++i;
                current += line[i];
            }
            if (!closed)
                return FALSE;
        } else if (c == u'\'') {
            // Nothing is escaped between single quotes. For 'ab' starting at 0, end is 3 and the
            // length is 3 - 0 - 1 = 2; the loop then goes on after the closing quote.
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0)
                return FALSE;
            current += line.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\' && i + 1 < line.size()) {
            current += line[++i];
        } else {
            current += c;
        }
    }
    if (inArg)
        args.push_back(FromQString(current));
    return TRUE;
}

// Codes are read in pairs from the left: in "%%f" the first two characters form a percent sign and
// the f is plain text, so the result is -1, while "%%%f" gives 2.
int FindFileFieldCode(const CString& arg)
{
    const int n = arg.GetLength();
    for (int i = 0; i + 1 < n; ++i) {
        if (arg[i] != '%')
            continue;
        const char c = arg[i + 1];
        if (c == 'f' || c == 'F' || c == 'u' || c == 'U')
            return i;
        ++i;  // "%%" and the other codes
    }
    return -1;
}

// Inserted text is not scanned again or split, so a file name containing "%" or spaces stays whole
// within its argument.
std::vector<CString> ExpandFieldCodes(const DesktopEntry& entry, const std::vector<CString>& args, const CString& file)
{
    std::vector<CString> out;
    for (const CString& arg : args) {
        // This code becomes two arguments, which works when it stands alone; inside a longer
        // argument it is dropped by the default case below.
        if (arg == "%i") {
            if (!entry.icon.IsEmpty()) {
                out.push_back("--icon");
                out.push_back(entry.icon);
            }
            continue;
        }
        CString expanded;
        bool hadCode = false;
        const int n = arg.GetLength();
        for (int i = 0; i < n; ++i) {
            // A lone "%" at the end is no code and is kept.
            if (arg[i] != '%' || i + 1 == n) {
                expanded += arg[i];
                continue;
            }
            const char c = arg[++i];
            hadCode = hadCode || c != '%';
            switch (c) {
            case '%':
                expanded += '%';
                break;
            case 'f':
            case 'F':
            case 'u':
            case 'U':
                expanded += file;
                break;
            case 'c':
                expanded += entry.name;
                break;
            case 'k':
                expanded += entry.file;
                break;
            default:
                break;  // deprecated and unknown codes go
            }
        }
        // An argument "%f" with no file disappears, but "--open=%f" stays as "--open=", and an
        // argument that was empty from the start is kept.
        if (expanded.IsEmpty() && hadCode)
            continue;
        out.push_back(expanded);
    }
    return out;
}

// On success command can go straight to WinExec. Besides the codes for a missing file, an
// unreadable one gives 5.
UINT FindExecutable(const CString& file, std::vector<CString>& command)
{
    command.clear();
    if (file.IsEmpty())
        return SE_ERR_FNF;
    if (const UINT problem = CheckLocalTarget(file))
        return problem;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(ToQString(file));
    const CString id = QueryDefaultApplication(type.name().toUtf8().constData());
    DesktopEntry entry;
    if (id.IsEmpty() || !LoadDesktopEntry(id, entry))
        return SE_ERR_NOASSOC;
    bool hasCode = false;
    // Looks at the Exec arguments before expansion, since afterwards a "%f" within the file's own
    // name could pass for a code.
    for (const CString& a : entry.exec)
        hasCode = hasCode || FindFileFieldCode(a) >= 0;
    command = ExpandFieldCodes(entry, entry.exec, file);
    if (!hasCode)
        command.push_back(file);
    if (command.empty())
        return SE_ERR_NOASSOC;
    return kStarted;
}

UINT WinExec(const std::vector<CString>& argv)
{
    if (argv.empty() || argv[0].IsEmpty())
        return SE_ERR_FNF;
    std::string program = NativePath(argv[0]);
    if (program.find('/') == std::string::npos) {
        // findExecutable returns executable files, so a bare name whose file lacks that permission
        // gives 2, whereas the same file given with its path gives 11.
        const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
        if (found.isEmpty())
            return SE_ERR_FNF;
        program = found.toStdString();
    } else {
        struct stat st;
        if (stat(program.c_str(), &st) != 0) {
            const size_t slash = program.find_last_of('/');
            // A slash is certain to be found in this branch, so npos needs no case here.
            const std::string parent = slash == 0 ? "/" : program.substr(0, slash);
            return stat(parent.c_str(), &st) == 0 ? SE_ERR_FNF : SE_ERR_PNF;
        }
    }
    const CString path = PathFromNative(program);
    if (!IsExecutableFile(path) || !LooksRunnable(program))
        return ERROR_BAD_FORMAT;
    const std::vector<CString> rest(argv.begin() + 1, argv.end());
    // The hook gets the resolved path and the arguments without argv[0], after the same checks as
    // a real start.
    if (StartHook())
        return StartHook()(path, rest) ? kStarted : 0;
    return StartDetachedProcess(path, rest, CString()) ? kStarted : 0;
}
