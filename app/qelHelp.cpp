/*
 * Opens the manual, the web pages and the about box for the help commands, by way of the programs
 * the desktop has registered. Web addresses come from the install ini file and go to the program
 * registered for .htm files; the manual goes through the file's own association. Failures travel
 * as small numeric codes up to OpenUrl or ShellOpenFile, which turn them into a message, so their
 * callers have nothing to report.
 */
#include "app/qelHelp.h"

#include "app/CAboutDlg.h"
#include "app/qelApp.h"
#include "app/qelCmdTarget.h"
#include "platform/system/Profile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "resources/MainMenu.h"

#include <QMimeDatabase>
#include <QUrl>

namespace {

const char* const kNoMemoryFile = "メモリまたはリソースが不足しているため、\r\nファイルを表示できません。";
const char* const kFileNotFound = "ファイルが見つかりません。";
const char* const kFileDenied = "アクセス権がないため、ファイルを表示できません。";
const char* const kNoViewer = "PDFビューアが見つからないため、\r\nファイルを表示できません。";
const char* const kFileFailed = "ファイルを表示できません。";

const char* const kNoBrowser = "ＷＥＢブラウザがインストールされていないため、\r\nページを表示できません。";
const char* const kNoMemoryPage = "メモリまたはリソースが不足しているため、\r\nページを表示できません。";
const char* const kBrowserMissing = "ＷＥＢブラウザが見つからないため、\r\nページを表示できません。";
const char* const kBrowserBroken = "ＷＥＢブラウザが破損しているため、\r\nページを表示できません。";
const char* const kPageFailed = "ページを表示できません。";

void Tell(const char* utf8)
{
    AfxMessageBox(CStringFromUtf8(utf8));
}

// Takes the ShellExecute kind of result, where values up to 32 are errors. Codes without a case of
// their own get the general message.
const char* FileMessage(UINT shellResult)
{
    switch (shellResult) {
    case 0:
    case SE_ERR_OOM:
        return kNoMemoryFile;
    case SE_ERR_FNF:
    case SE_ERR_PNF:
        return kFileNotFound;
    case SE_ERR_ACCESSDENIED:
        return kFileDenied;
    case 27:  // an incomplete association
    case SE_ERR_NOASSOC:
        return kNoViewer;
    default:
        return kFileFailed;
    }
}

// Takes the codes of RunRegisteredCommand: 1 and 2 mean no usable registration was found, 3 to 7
// that the registered program did not start.
const char* PageMessage(int code)
{
    switch (code) {
    case 1:
    case 2:
        return kNoBrowser;
    case 3:
        return kNoMemoryPage;
    case 4:
    case 5:
        return kBrowserMissing;
    case 6:
        return kBrowserBroken;
    default:
        return kPageFailed;
    }
}

// Callers append "/" and a name, so "/opt/app//" becomes "/opt/app" first. The length test keeps
// the root folder "/" from shrinking to nothing.
CString WithoutTrailingSlash(CString folder)
{
    while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == '/')
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

CString AppFolder()
{
    const qelApp* app = AfxGetApp();
    return app ? app->m_strAppFolder : CString();
}

void OpenWebPage(const CString& appFolder, const char* key)
{
    const CString url = ReadWebAddress(appFolder, key);
    // No address set: nothing to hand to a browser.
    if (url.IsEmpty()) {
        Tell(kPageFailed);
        return;
    }
    // The result can be dropped, as OpenUrl has already told the user of a failure.
    OpenUrl(url);
}

} // namespace

// Tries the associated program directly, then falls back to the shell's own open. Only the
// fallback's result picks the message, so a failed first attempt stays silent. A null path is
// treated as an empty one.
BOOL ShellOpenFile(const char* path)
{
    const CString file(path ? path : "");
    std::vector<CString> command;
    // The limits differ by convention: FindExecutable and ShellExecute succeed above 32, WinExec
    // above 31.
    if (FindExecutable(file, command) > 32 && WinExec(command) > 31)
        return TRUE;
    const UINT result = ShellExecuteOpen(file);
    if (result > 32)
        return TRUE;
    Tell(FileMessage(result));
    return FALSE;
}

// Builds a command line from the entry's arguments with the address put in, and starts it. Returns
// 0 on success, otherwise a code from 3 to 7 for PageMessage.
int OpenWithRegisteredProgram(const char* url, const DesktopEntry& entry)
{
    std::vector<CString> args = entry.exec;
    // "-nohome" and everything after it go.
    for (size_t i = 0; i < args.size(); ++i) {
        const int at = args[i].Find("-nohome");
        if (at < 0)
            continue;
        args[i] = args[i].Left(at);
        // An argument that was nothing but the switch goes too: "browser", "-nohome", "%u" leaves
        // just "browser". If text stood before the switch, that part stays as the last argument.
        args.resize(args[i].IsEmpty() ? i : i + 1);
        break;
    }
    // The address takes the place of the first file code, and of what
    // follows it; without one it comes last.
    size_t codeArg = args.size();
    // The assignment inside the condition leaves codeAt at the position within the argument, and
    // the loop ends at the first hit. For "--url=%u" that is 6, so the prefix becomes "--url=" and
    // the address is joined to it as one argument.
    int codeAt = -1;
    for (size_t i = 0; i < args.size() && codeAt < 0; ++i)
        if ((codeAt = FindFileFieldCode(args[i])) >= 0)
            codeArg = i;
    CString prefix;
    if (codeAt >= 0) {
        prefix = args[codeArg].Left(codeAt);
        args.resize(codeArg);
    }
    // The codes are expanded before the address is added, so percent escapes in the address, such
    // as %20, are not taken for field codes.
    std::vector<CString> command = ExpandFieldCodes(entry, args);
    if (!prefix.IsEmpty()) {
        // The prefix was cut out of the arguments and may hold other codes, so it is expanded
        // separately. The expansion can yield no argument at all, which counts as an empty prefix.
        const std::vector<CString> head = ExpandFieldCodes(entry, {prefix});
        prefix = head.empty() ? CString() : head.back();
    }
    command.push_back(prefix + url);
    const UINT r = WinExec(command);
    if (r > 31)
        return 0;
    switch (r) {
    case 0:
        return 3;
    case SE_ERR_FNF:
        return 4;
    case SE_ERR_PNF:
        return 5;
    case ERROR_BAD_FORMAT:
        return 6;
    default:
        return 7;
    }
}

int RunRegisteredCommand(const char* url, const char* extension)
{
    // The type of the extension, as the desktop knows it (".htm": text/html).
    const QString sample = QStringLiteral("page") + QString::fromUtf8(extension ? extension : "");
    // MatchExtension judges by name alone, so the sample file need not exist. An unknown extension
    // gives the default type, for which no program is looked up.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(sample, QMimeDatabase::MatchExtension);
    if (type.isDefault())
        return 1;
    const CString id = QueryDefaultApplication(type.name().toUtf8().constData());
    if (id.IsEmpty())
        return 1;
    DesktopEntry entry;
    if (!LoadDesktopEntry(id, entry))
        return 2;
    return OpenWithRegisteredProgram(url, entry);
}

BOOL OpenUrl(const char* url)
{
    // The address's own ending plays no part: whatever handles .htm files is taken to be the
    // browser.
    const int code = RunRegisteredCommand(url, ".htm");
    if (code == 0)
        return TRUE;
    Tell(PageMessage(code));
    return FALSE;
}

// Reads an address from the [URL] section and returns it ready for a browser, or empty if the key
// is missing or blank.
CString ReadWebAddress(const CString& appFolder, const char* key)
{
    const CString folder = WithoutTrailingSlash(appFolder);
    const CString value = GetPrivateProfileString("URL", key, "", folder + "/" + kInstallIniName).Trim();
    // At least one character must stand before "://" for the value to count as a full address; it
    // is then passed on unchanged.
    if (value.IsEmpty() || value.Find("://") > 0)
        return value;
    // A page of our own: a path in the program folder, or an absolute one.
    const CString path = value[0] == '/' ? value : folder + "/" + value;
    return FromQString(QUrl::fromLocalFile(ToQString(path)).toString(QUrl::FullyEncoded));
}

// The recorded install folder comes first; the caller's folder is used only when none is recorded.
// Whether the manual exists is not checked here, so a missing file shows up when ShellOpenFile
// tries to open it.
CString ManualPath(const CString& appFolder)
{
    CString folder = qelApp::ReadInstallDir();
    if (folder.IsEmpty())
        folder = appFolder;
    return WithoutTrailingSlash(folder) + "/help/Brinkelt.pdf";
}

void OpenSupportPage(const CString& appFolder)
{
    OpenWebPage(appFolder, kSupportUrlKey);
}

void MapHelpCommands(qelCmdTarget& target, std::function<QWidget*()> owner)
{
    // AppFolder() is called when the command runs, not when it is mapped, so the folder may be set
    // after this call.
    target.MapCommand(ID_HELP_MANUAL, [](UINT) { ShellOpenFile(ManualPath(AppFolder())); });
    target.MapCommand(ID_HELP_PRODUCT_PAGE, [](UINT) { OpenWebPage(AppFolder(), kProductUrlKey); });
    target.MapCommand(ID_HELP_SUPPORT_PAGE, [](UINT) { OpenSupportPage(AppFolder()); });
    target.MapCommand(ID_HELP_MAKER_PAGE, [](UINT) { OpenWebPage(AppFolder(), kMakerUrlKey); });
    // The owner function is captured by value because the handler outlives this call, and it is
    // asked for the window at each use. An empty function gives a dialog without a parent.
    target.MapCommand(ID_APP_ABOUT, [owner](UINT) {
        CAboutDlg about(owner ? owner() : nullptr);
        about.DoModal();
    });
}
