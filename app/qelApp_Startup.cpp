// Start-up of the application object: the command line, the single
// instance, the online updater, folders and settings, the TIFF module and
// the launcher parameters; and the application's own commands.
#include "app/qelApp.h"
#include "app/qelStarterSet.h"

#include "app/CAboutDlg.h"
#include "app/qelLog.h"
#include "app/qelMainFrame.h"
#include "app/qelShellUtil.h"
#include "app/qelTiffModule.h"
#include "library/qelOrderFile.h"
#include "library/qelQSESetting.h"
#include "platform/system/MessageChannel.h"
#include "platform/system/Process.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"
#include "propertydata/CompanyInfoSeed.h"
#include "resources/AppIds.h"

#include <QFileInfo>
#include <QTimer>

#include <unistd.h>

namespace {

const char* const kAppCaption = "ブリンケルトデザイナー3";
const char* const kNotDocument = "ブリンケルトデザイナー3ファイルではありません";
const char* const kAlreadyRunning = "ブリンケルトデザイナーはすでに起動しています。\n複数起動できません。";

// Takes its argument by value, so MakeUpper changes a copy and the caller's string keeps its case.
CString upper(CString s)
{
    s.MakeUpper();
    return s;
}

// The channel of a main window: the window's number is the process that owns it.
CString channelOf(DWORD window)
{
    CString name;
    // Process 4711 gives "qelwnd-4711". RegisterMainWindow listens on this name and
    // CheckSingleInstance sends to it, so both must build it here.
    name.Format("qelwnd-%u", unsigned(window));
    return name;
}

// An empty folder gives the bare name, not "/name"; otherwise exactly one slash is added where
// none ends the folder: "/opt/q" and "a.exe" give "/opt/q/a.exe".
CString inFolder(const CString& folder, const char* name)
{
    CString path = folder;
    if (!path.IsEmpty() && path.Right(1) != "/")
        path += "/";
    return path + name;
}

} // namespace

// Decides from parameter 0 alone, except for "S", where pathExists is asked about parameter 2.
// Only "b" is accepted in both cases: "m" is not "M" and falls through to the last line, as does
// any other unlisted text.
qelLaunchPath ChooseLaunchPath(const CString& param0, const CString& param2,
                               const std::function<BOOL(const char*)>& pathExists)
{
    if (param0 == "b" || param0 == "B")
        return qelLaunchPath::Blank;
    if (param0 == "M")
        return qelLaunchPath::FloorPlan;
    if (param0 == "T")
        return qelLaunchPath::Perspective;
    if (param0.IsEmpty() || param0 == "R")
        return qelLaunchPath::ShellCommand;
    if (param0 == "S")
        return pathExists(param2) ? qelLaunchPath::ShownThenShell : qelLaunchPath::ShellCommand;
    return qelLaunchPath::ShownThenShell;
}

// 0 means that the start has nothing to pass on; CheckSingleInstance then tells the user that the
// program already runs.
UINT SecondStartCommand(const CString& param0)
{
    if (param0 == "M")
        return ID_EXTRACT_FLOORPLAN;
    if (param0 == "T")
        return ID_EXTRACT_PERSPECTIVE;
    return 0;
}

// A start with a document or with one of these four letters skips the update check. "b" and an
// empty parameter do not skip it, as long as no file is named.
BOOL RunsOnlineUpdater(const CString& fileName, const CString& param0)
{
    return fileName.IsEmpty() && param0 != "M" && param0 != "T" && param0 != "R" && param0 != "S";
}

BOOL IsDocumentFileName(const CString& fileName)
{
    // Cut at the last separator first, so that a dot in a folder name is not taken for the
    // extension. "/p/Plan.kzb" leaves "Plan.kzb", whose last four characters match in upper case.
    // Only the name is judged, not whether the file exists.
    const int slash = fileName.ReverseFind(kPathSep);
    const CString name = slash >= 0 ? fileName.Mid(slash + 1) : fileName;
    if (name.GetLength() < 4)
        return FALSE;
    const CString ext = upper(name.Right(4));
    return ext == ".KZB" || ext == ".WQZ";
}

// FALSE ends the program at whichever step returned it. The cheap refusals come first: a wrong
// file name, then a running instance, then the updater, before folders are prepared or settings
// read.
BOOL qelApp::InitInstance()
{
    CMyAppCommandLineInfo cmdInfo;
    ParseCommandLine(m_commandLine, cmdInfo);

    if (!cmdInfo.m_strFileName.IsEmpty()) {
        // An empty answer leaves the name as it was given.
        CString longPath = GetLongPathFromShort(cmdInfo.m_strFileName);
        if (!longPath.IsEmpty())
            cmdInfo.m_strFileName = longPath;
    }

    // A plain "S" first: the document, when there is one, is parameter 2.
    if (cmdInfo.m_strFileName == "S") {
        // This must come before the document check below, which would refuse the bare "S" as too
        // short. When the document is not there, the name is emptied and the shell command becomes
        // a new file, matching ChooseLaunchPath, which then picks ShellCommand.
        const CString doc = cmdInfo.GetParam(2);
        if (FileExists(doc)) {
            cmdInfo.m_strFileName = doc;
        } else {
            cmdInfo.m_strFileName.Empty();
            cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
        }
    }

    if (!cmdInfo.m_strFileName.IsEmpty() && !IsDocumentFileName(cmdInfo.m_strFileName)) {
        AfxMessageBox(CStringFromUtf8(kNotDocument));
        return FALSE;
    }

    // Comes before the updater and the folder work, so a second start only passes its message on
    // and changes none of the user's data.
    if (!CheckSingleInstance(cmdInfo))
        return FALSE;

    if (RunsOnlineUpdater(cmdInfo.m_strFileName, cmdInfo.GetParam(0)) && !RunOnlineUpdater())
        return FALSE;

    m_strPrinterDevice = m_services->GetDefaultPrinterDevice();
    m_services->RegisterClipboardFormats();
    PrepareFolders();
    CAboutDlg::SeedCurrentVersion();
    // The company information, until the start screen reads it each time it opens.
    SetCommonDataFolder(m_strCommonDataFolder);
    // The set first: its drawn company pictures and page come before the
    // plain ones made where no set is installed.
    const CString starterSet = StarterSetFolder();
    SeedStarterSet(starterSet, m_strCommonDataFolder);
    // The catalogue layout's template lives with the user's own data: it
    // comes with the set, and the user's own version is never replaced.
    if (!starterSet.IsEmpty() && !m_strUserDataFolder.IsEmpty()) {
        const CString layout = JoinPath(m_strUserDataFolder, kProductTemplateFile);
        if (!QFileInfo::exists(ToQString(layout)))
            WriteDefaultQSESetting(layout);
    }
    SeedCompanyInfoFolder();
    m_userInfo.Load();
    m_services->LoadCursors();
    m_services->InitializeGraphics();
    m_services->LoadFontAndPictureLists();
    m_services->CreateDefaultPrototypes();
    // Sockets, OLE and GDI+ need no start on this system.

    UseUserSettingsFile();
    LoadSettings();
    LoadSaveImageSettings();
    // ExitInstance saves the image settings only when this is set, so a start that ended before
    // the load cannot write values it never read.
    m_bSettingsLoaded = TRUE;

    if (!LoadTiffLibrary()) {
        CString text = "プログラムの起動に必要なモジュールが見つかりません。 (Quarrix20.dll)\n\n"_sj
                       + "お手数ですが 「 "_sj + CStringFromUtf8(kAppCaption)
                       + " 」 の再インストールを行ってください。"_sj;
        MessageBox(nullptr, text, CStringFromUtf8(kAppCaption), MB_ICONSTOP);
        return FALSE;
    }

    // There is no automation server here: a start that only a client could
    // reach would run on with no window, so it ends.
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) {
        WriteLog("Embedding/Automation: no automation server");
        return FALSE;
    }

    // The window is made in here. RegisterMainWindow has to follow, as it does nothing without a
    // window.
    if (!RunLauncherPath(cmdInfo))
        return FALSE;

    RegisterMainWindow();
    m_services->UpdatePrinterDC();
    InstallMessageFilter();
    return TRUE;
}

// TRUE lets the start go on: either the block is new or it could not be had at all. FALSE means
// another instance holds it, and that instance has been called to the front or the user has been
// told.
BOOL qelApp::CheckSingleInstance(const CMyAppCommandLineInfo& cmdInfo)
{
    m_bSecondInstance = FALSE;
    BOOL existed = FALSE;
    if (!m_hSharedBlock.Create(kSingleInstanceName, kSingleInstanceSize, &existed)) {
        // Somebody else's block under our name: go on without the guard
        // rather than trust it.
        WriteLog("single-instance block not available");
        return TRUE;
    }
    // RegisterMainWindow takes a null pointer here as the sign that there is no block to publish
    // the window in.
    m_pSharedBlock = m_hSharedBlock.Data();
    if (!existed)
        return TRUE;

    // Read by ExitInstance, which leaves CloseNimbrel out for a second start.
    m_bSecondInstance = TRUE;
    // The first instance writes this word only at the end of its start. At 0 there is no channel
    // to send to yet, so the message box is all that can be done.
    const DWORD firstWindow = m_hSharedBlock.ReadFirstWord();
    if (firstWindow == 0) {
        MessageBox(nullptr, CStringFromUtf8(kAlreadyRunning), CStringFromUtf8(kAppCaption), MB_ICONEXCLAMATION);
        return FALSE;
    }
    std::vector<ChannelMessage> messages;
    // Bringing the window to the front goes first in the batch, ahead of the command that works in
    // it.
    messages.push_back({WM_QEL_BRINGTOFRONT, 0, 0, {}});
    const UINT command = SecondStartCommand(cmdInfo.GetParam(0));
    if (command)
        messages.push_back({WM_COMMAND, command, 0, {}});
    const BOOL delivered = SendChannelMessages(channelOf(firstWindow), messages);
    if (!delivered)
        WriteLog("second start: the first instance did not answer");
    // With "M" and a delivered batch the first instance simply shows the floor plan command, and
    // no box appears. A plain start has no command, so the user is told even though the window
    // came to the front.
    if (!command || !delivered)
        MessageBox(nullptr, CStringFromUtf8(kAlreadyRunning), CStringFromUtf8(kAppCaption), MB_ICONEXCLAMATION);
    m_hSharedBlock.Close();
    m_pSharedBlock = nullptr;
    return FALSE;
}

// TRUE means carry on, and every failure to check for updates ends that way, so a missing updater
// does not stop the program. FALSE comes only after exit code 1.
BOOL qelApp::RunOnlineUpdater()
{
    if (ReadAnUseNet() != 0)
        return TRUE;
    const CString installDir = ReadInstallDir();
    const CString updater = inFolder(installDir, "CvUDUD.exe");
    // The empty folder is tested by itself, because inFolder would then return the bare file name,
    // which would be looked for in the current folder.
    if (installDir.IsEmpty() || !IsExecutableFile(updater)) {
        WriteLog("CvUDUD.exe not found: no update check");
        return TRUE;
    }
    ChildProcess process;
    if (!process.Start(updater, {"-U", "UPDATERUPDATE"}, installDir)) {
        WriteLog("CvUDUD.exe did not start");
        return TRUE;
    }
    // One long wait, then short rounds until the exit code is no longer STILL_ACTIVE. The start is
    // held for as long as the updater runs.
    process.Wait(60000);
    DWORD code = process.GetExitCode();
    while (code == STILL_ACTIVE) {
        process.Wait(500);
        code = process.GetExitCode();
    }
    if (code != 1)
        return TRUE;
    // An update is waiting: the automatic updater replaces the program once it has ended.
    if (!StartDetachedProcess(inFolder(installDir, "CvAutoUD.exe"), {"-M", "UPDATE"}, installDir))
        WriteLog("CvAutoUD.exe did not start");
    return FALSE;
}

// Opens the window in the way parameter 0 asks for. Blank and the two extraction paths finish
// here; the other two end in ProcessShellCommand, whose answer decides whether the program stays.
BOOL qelApp::RunLauncherPath(const CMyAppCommandLineInfo& cmdInfo)
{
    const CString p0 = cmdInfo.GetParam(0);
    const CString p1 = cmdInfo.GetParam(1);
    const CString p2 = cmdInfo.GetParam(2);
    const qelLaunchPath path = ChooseLaunchPath(p0, p2, [](const char* p) { return FileExists(p); });
    switch (path) {
    case qelLaunchPath::Blank:
        // Off only while the window opens and the picture goes in; it is switched on again before
        // returning.
        m_bShowStartScreen = FALSE;
        m_nStartPage = 0;
        ShowMainMenu(TRUE);
        // The ending is compared in upper case, so "a.kmv" counts. The template is opened before
        // the picture is inserted.
        if (!p2.IsEmpty() && upper(p2.Right(4)) == ".KMV")
            m_services->OpenTemplate(p2);
        m_services->InsertPicture(p1);
        m_bShowStartScreen = TRUE;
        return TRUE;
    case qelLaunchPath::FloorPlan:
    case qelLaunchPath::Perspective:
        m_bShowStartScreen = FALSE;
        m_nStartPage = 0;
        ShowMainMenu(TRUE);
        // With a start result of 2 nothing is extracted, yet TRUE is returned and the program runs
        // on.
        if (m_nStartResult != 2) {
            const bool floorPlan = path == qelLaunchPath::FloorPlan;
            if (floorPlan) {
                m_bShareNextFloorPlan = TRUE;
                m_services->LaunchNimbrel();
                m_services->SendParentWindow(m_pMainWnd.get(), FALSE);
            }
            {
                CWaitCursor wait;
                // The window takes no input during the extraction. The inner block ends the wait
                // cursor before the palette command is posted.
                m_pMainWnd->setEnabled(false);
                m_services->ExtractPerspectiveDrawings();
                m_pMainWnd->setEnabled(true);
            }
            // Posted rather than called, so the palette command is handled after this function has
            // returned to the event loop.
            PostToMainWindow(floorPlan ? ID_FLOORPLAN_PALETTE : ID_PERSPECTIVE_PALETTE);
            if (floorPlan)
                m_services->FirstLogin(TRUE);
        }
        return TRUE;
    case qelLaunchPath::ShellCommand:
    case qelLaunchPath::ShownThenShell:
        break;
    }
    // Applies to both shell paths, and before any window is opened. An empty entry in the link
    // file keeps the folder that is already set.
    if (p0 == "S") {
        qelLinkFolders folders;
        if (m_services->LoadLinkFile(p1, folders)) {
            if (!folders.strImageFolder.IsEmpty())
                m_strImageImportFolder = folders.strImageFolder;
            if (!folders.strPdfFolder.IsEmpty())
                m_strPdfFolder = folders.strPdfFolder;
            if (!folders.strMapFolder.IsEmpty())
                m_strMapFolder = folders.strMapFolder;
        }
    }
    if (path == qelLaunchPath::ShownThenShell) {
        // These three are set before ShowMainMenu, so that they already hold while the window
        // opens.
        m_bLoginOnShow = TRUE;
        m_bShowStartScreen = FALSE;
        m_nStartPage = 0;
        ShowMainMenu(TRUE);
    }
    return ProcessShellCommand(cmdInfo);
}

// FALSE ends the start. Commands other than new and open do nothing here and count as success.
BOOL qelApp::ProcessShellCommand(const CMyAppCommandLineInfo& cmdInfo)
{
    switch (cmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // OnFileNew reports nothing that is used here, so the presence of a main window stands for
        // success.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(cmdInfo.m_strFileName);
    default:
        return TRUE;
    }
}

void qelApp::RegisterMainWindow()
{
    if (!m_pMainWnd || !m_pSharedBlock)
        return;
    const DWORD window = DWORD(getpid());
    // Listening starts before the number is written to the block, so a second start that reads the
    // number finds the channel open. If listening fails the number is still written: the second
    // start then gets no answer and shows its message.
    m_channel = std::make_unique<MessageChannelServer>([this](const ChannelMessage& m) { OnChannelMessage(m); });
    if (!m_channel->Listen(channelOf(window))) {
        // Without the channel a second start could not reach us; it then
        // says that the program runs.
        WriteLog("main window channel not available");
        m_channel.reset();
    }
    m_hSharedBlock.WriteFirstWord(window);
}

void qelApp::OnChannelMessage(const ChannelMessage& message)
{
    CString line;
    line.Format("second start: message %u wParam %llu lParam %lld", unsigned(message.message),
                static_cast<unsigned long long>(message.wParam), static_cast<long long>(message.lParam));
    WriteLog(line);
    if (!m_pMainWnd)
        return;
    // The launcher's commands are the application's own: sent to the
    // window, the view would take 32987 as its fax command of the same id.
    const UINT command = UINT(message.wParam & 0xFFFF);
    // Only the low 16 bits of wParam carry the command id.
    if (message.message == WM_COMMAND &&
        (command == ID_EXTRACT_PERSPECTIVE || command == ID_EXTRACT_FLOORPLAN || command == ID_EXTRACT_PRODUCT)) {
        // Runs from the event loop, so the channel's handler returns before a long extraction
        // begins. The window is the context object: if it is destroyed first, Qt drops the call.
        QTimer::singleShot(0, m_pMainWnd.get(), [this, command] { OnCmdMsg(command); });
        return;
    }
    PostMessage(m_pMainWnd.get(), message.message, message.wParam, message.lParam);
}

// Without a main window the command is dropped silently.
void qelApp::PostToMainWindow(UINT command)
{
    if (m_pMainWnd)
        PostMessage(m_pMainWnd.get(), WM_COMMAND, command, 0);
}

// TRUE means handled, which includes the extraction commands that are swallowed while the start
// screen runs. FALSE leaves the id to others.
BOOL qelApp::OnCmdMsg(UINT id)
{
    switch (id) {
    case ID_EXTRACT_PERSPECTIVE:
        if (m_bStartScreenRunning)
            return TRUE;
        {
            CWaitCursor wait;
            if (m_pMainWnd)
                m_pMainWnd->setEnabled(false);
            m_services->ExtractPerspectiveDrawings();
            if (m_pMainWnd)
                m_pMainWnd->setEnabled(true);
        }
        // The select tool is posted first, so it is in place when the redraw is handled.
        PostToMainWindow(ID_TOOL_SELECT);
        PostToMainWindow(ID_REDRAW_PERSPECTIVE);
        return TRUE;
    case ID_EXTRACT_FLOORPLAN:
        if (m_bStartScreenRunning)
            return TRUE;
        PostToMainWindow(ID_TOOL_SELECT);
        PostToMainWindow(ID_FLOORPLAN_PALETTE);
        return TRUE;
    case ID_EXTRACT_PRODUCT:
        PostToMainWindow(ID_TOOL_SELECT);
        PostToMainWindow(ID_PRODUCT_IMAGE);
        return TRUE;
    default:
        return FALSE;
    }
}
