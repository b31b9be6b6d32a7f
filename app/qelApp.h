#pragma once

// The application object: start-up and shutdown, its settings (ini file and
// registry), its folders and the eighteen last-used folders.

#include "app/qelAppServices.h"
#include "app/qelCommandLineInfo.h"
#include "app/qelWaitDialog.h"
#include "drawing/model/kvoGraphics.h"
#include "drawing/model/kvoImageList.h"
#include "platform/base/Geometry.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/system/Profile.h"
#include "platform/system/Registry.h"
#include "platform/system/SharedMemory.h"
#include "platform/text/CString.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"

#include <functional>
#include <memory>
#include <vector>

class MessageChannelServer;
class QEvent;
class QObject;
class QPlainTextEdit;
class QWidget;
class qelDocument;
class qelMainFrame;
class qelView;
struct ChannelMessage;

// What SaveSettings takes from the main frame, its active drawing view and
// that view's page. It arrives holding the settings as they stand; a source
// overwrites what its windows know.
struct qelWindowState {
    int nShowCmd = 5;            // show command of the frame's placement
    CRect rcFrame;               // the frame's window rectangle; all <= 0 when none
    BOOL bGuideH = TRUE;         // the frame's two guide switches
    BOOL bGuideV = TRUE;
    BOOL bShowRuler = TRUE;
    COLORREF crBack = 0;         // view background
    int nOffsetX = 0;            // print offsets of the view
    int nOffsetY = 0;
    DWORD dwViewFlags = 0;       // 8: snap to the grid
    int nZoom = 100;
    BOOL bFitWholePage = FALSE;  // the view fits the whole page
    COLORREF crGrid = 0;         // grid of the page
    int nGridPitch = 0;
    int nGridType = 0;
    DWORD dwPageFlags = 0;       // 0x80 grid visible, 0x1000 printable area drawn
};

class qelSettingsSource {
public:
    virtual ~qelSettingsSource() = default;
    virtual void GetWindowState(qelWindowState& state) const = 0;
};

// The ini file of the settings, in the per-user data folder.
inline constexpr const char* kSettingsFileName = "Tolbreck Brinkelt3.ini";

// The single-instance block: its first word is the first instance's main
// window (0 until that instance has finished its start-up).
inline constexpr const char* kSingleInstanceName = "_TolbreckWemblorDesignerVer3.0_";
inline constexpr size_t kSingleInstanceSize = 524;

// The launcher path that the first parameter chooses at the end of start-up.
enum class qelLaunchPath {
    Blank,             // "b", "B": blank document, template and picture
    FloorPlan,         // "M": blank document, cloud share, extraction, floor plans
    Perspective,       // "T": blank document, extraction, perspective palette
    ShellCommand,      // none, "R", "S" without a document: the shell command alone
    ShownThenShell,    // "S" with a document, any other text: window shown, then the shell command
};
qelLaunchPath ChooseLaunchPath(const CString& param0, const CString& param2,
                               const std::function<BOOL(const char*)>& pathExists);
// The command a second start forwards to the first instance; 0 for none.
UINT SecondStartCommand(const CString& param0);
// Whether the online updater runs before the program starts.
BOOL RunsOnlineUpdater(const CString& fileName, const CString& param0);
// The restored rectangle the main window first shows with: a maximised
// state (3) restores to the screen inset by a tenth on every side; a
// minimised one (6) becomes a plain showing (5).
CRect StartPlacementRect(int& showCmd, const CRect& stored);
// The window's outer rectangle moved, and shrunk where it is larger, into
// the screen's available area, so that no side of it lies off the screen.
CRect FitPlacementToArea(const CRect& rect, const RECT& area);
// Whether the file name (its part after the last separator) names a document.
BOOL IsDocumentFileName(const CString& fileName);

// What the key pre-translation needs of the active drawing view: its
// in-place text input and the view itself; both NULL when there is none.
struct qelInPlaceInput {
    QPlainTextEdit* input = nullptr;
    QWidget* view = nullptr;
};

class qelApp : public CAppProfile {
public:
    qelApp();
    ~qelApp();
    qelApp(const qelApp&) = delete;
    qelApp& operator=(const qelApp&) = delete;

    // --- start-up (qelApp_Startup.cpp) ---
    // The arguments after the program name, in code page 932.
    void SetCommandLine(std::vector<CString> args) { m_commandLine = std::move(args); }
    // FALSE ends the program; ExitInstance runs in either case.
    BOOL InitInstance();
    // The application's own commands; FALSE when the id is not one of them.
    BOOL OnCmdMsg(UINT id);
    // A message that a second start sent to this instance's main window.
    void OnChannelMessage(const ChannelMessage& message);
    void SetServices(std::unique_ptr<qelAppServices> services);
    qelAppServices& Services() { return *m_services; }
    qelMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    // The main frame's active drawing view; NULL without one.
    qelView* GetActiveKvoView() const;

    // --- the start-screen driver and the new-document commands
    // (qelApp_Documents.cpp) ---
    // Runs the start screen on a page with the login flag; TRUE when it
    // ended with OK, with its result code and whether it changed the paper.
    using StartScreenRunner = std::function<BOOL(int startPage, BOOL login, int& result, BOOL& paperChanged)>;
    // An empty runner restores the stand-in, which chooses a blank document.
    void SetStartScreenRunner(StartScreenRunner runner);
    // The company-information wizard on an empty record; TRUE with OK.
    using CompanyInfoWizard = std::function<BOOL(CUserInfo& info)>;
    void SetCompanyInfoWizard(CompanyInfoWizard wizard);
    // The wizard over owner: the hook when set, else dlgUserInputMainSheet,
    // from an empty record with startEmpty. TRUE when it ended with "登録".
    BOOL RunCompanyInfoWizard(QWidget* owner, BOOL startEmpty);
    // The paper settings of a new blank document; TRUE when they changed it.
    using PaperFormRunner = std::function<BOOL(qelView* view)>;
    void SetPaperFormRunner(PaperFormRunner runner);
    void ShowMainMenu(BOOL login);
    // 57600: the start screen on its first page, logging in.
    void OnFileNew();
    // 32974 (page 1, no login), 33029, 33033, 33034 and 33035: back to the
    // start screen with the main window hidden.
    void ReturnToStartScreen(int page, BOOL login);
    // 32972: a blank document and its paper settings.
    void OnNewBlankDocument();
    // The commands above by id; FALSE for any other id.
    BOOL OnStartScreenCommand(UINT id);

    // --- the cloud-share program (qelApp_Cloud.cpp) ---
    // Closes a running one, starts nimbrel and waits up to 5 s for it.
    void LaunchNimbrel();
    // Only with flag 0: gives nimbrel the main window for its answers.
    void SendParentWindow(QWidget* window, int flag);
    void firstLogin(BOOL automatic);
    void RequestNimbrelUpdate();
    void RequestNimbrelLeaveGroup();
    // The file goes to [Cloud] UpdateFileName and with the message itself.
    void NimbrelSaveFile(const char* fileName, int dataType);
    void NimbrelDeleteFile(const char* fileName, int dataType);
    void NimbrelUndoFile(const char* fileName, int dataType);
    // Posted at exit: nimbrel logs out and ends.
    void PostNimbrelClose();
    // Non-zero while a nimbrel serves its channel.
    DWORD FindNimbrelWindow() const;
    // The window handle nimbrel answers to: this process's channel number.
    static DWORD MainWindowHandle();
    DWORD m_hNimbrelWnd = 0;
    // Set when nimbrel reports shared updates, cleared when one is asked for.
    BOOL m_bNimbrelUpdatesWaiting = FALSE;

    // --- opening documents and the recent-file list (qelApp_Open.cpp) ---
    // Opens a temporary copy of path into the main window's document.
    // FALSE when nothing was opened; a damaged file leaves a blank document.
    BOOL OpenDocumentFile(const char* path);
    void OnFileOpen();
    // The new-document bar's "サンプルを開く": the open dialog in サンプル.
    void OnOpenSample();
    BOOL PromptForDocumentIn(const CString& folder, CString& fileName, DWORD flags = 0);
    // The template as a new untitled document, scaled when width and height
    // (0.1 mm) are above 0.
    BOOL OpenTemplate(const char* path, int width, int height);
    void AddToRecentFileList(const char* path);
    void RemoveFromRecentFileList(const char* path);
    std::vector<CString> GetRecentFileList() const;
    // The open dialog, the template save or save as; TRUE with fileName set.
    BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openDialog, qelDocument* doc);
    qelDocument* GetActiveDocument() const;

    // --- font, texture and pattern lists (qelApp_Lists.cpp) ---
    // Every font of the drawing library's list that is not a raster font.
    void RebuildFontList();
    // TrueType screen fonts without "連綿" in their names.
    void BuildBannerFontList();
    // When the default printer is another than the one remembered: the
    // drawing library's list and m_fontList rebuilt, the font boxes filled
    // afterwards given the faces of now, the printer remembered. Not while
    // the text, title or leader-line bar shows, whose font box holds the
    // list: the next other bar does it. TRUE when it rebuilt.
    BOOL RefreshFontsForPrinter();
    // The common data folder's "テクスチャ"/TINDEX.DAT and "パターン"/PINDEX.DAT,
    // handed to their painters and sorted; a missing list stays empty.
    void LoadTextureList();
    void LoadPatternList();

    // --- shutdown and message pre-translation (qelApp_Shutdown.cpp) ---
    int ExitInstance();
    // TRUE when the event was handled and goes no further.
    BOOL PreTranslateMessage(QObject* target, QEvent* event);
    void SetInPlaceInputSource(std::function<qelInPlaceInput()> source) { m_inPlaceInputSource = std::move(source); }

    // --- settings (qelApp_Settings.cpp) ---
    // Makes the per-user ini file the profile of every settings call.
    void UseUserSettingsFile();
    BOOL LoadSettings();
    // Takes the window state from the source when one is set, then writes.
    BOOL SaveSettings();
    void SetSettingsSource(const qelSettingsSource* source) { m_pSettingsSource = source; }

    void LoadEnvironmentSettings();
    LSTATUS SaveEnvironmentSettings();
    void LoadOtherSettings();
    LSTATUS SaveOtherSettings();
    void LoadGuidanceFlag();
    LSTATUS SaveGuidanceFlag();
    void LoadSaveImageSettings();
    LSTATUS SaveSaveImageSettings();

    // Installation values below HKEY_LOCAL_MACHINE.
    static DWORD ReadAnUseNet();
    static CString ReadInstallDir();
    static CString ReadCommonDataDir();
    static CString ReadCurrentVersion();

    // --- folders (qelApp_Folders.cpp) ---
    // The folders in start-up order: program, extraction, standard and
    // document folders, last-used folders, environment, other settings and
    // guidance flag, common data, the reset when folders are not remembered,
    // user data, favourites.
    void PrepareFolders();
    void FindAppFolder();
    void MakeExtractFolder();
    void FindStandardFolders();
    void FindCommonDataFolder();
    void MakeUserDataFolder();
    void MakeFavouritesFolder();

    void LoadFolderSettings();
    LSTATUS SaveFolderSettings();
    LSTATUS SaveFolderValue(const char* valueName, const char* folder);
    void ResetFolders();
    void ClearExtractFolder();

    void SetMainDocFolder(const char* path, BOOL save);
    void SetImageExportFolder(const char* path, BOOL save);
    void SetEpsFolder(const char* path, BOOL save);
    void SetPdfFolder(const char* path, BOOL save);
    void SetImageImportFolder(const char* path, BOOL save);
    void SetQvtFolder(const char* path, BOOL save);
    void SetMapFolder(const char* path, BOOL save);
    void SetRpzExportFolder(const char* path, BOOL save);
    void SetRpzImportFolder(const char* path, BOOL save);
    void SetBackFolder(const char* path, BOOL save);
    void SetCadExportFolder(const char* path, BOOL save);
    void SetCadImportFolder(const char* path, BOOL save);
    void SetVorlanImportFolder(const char* path, BOOL save);
    void SetVorlanExportFolder(const char* path, BOOL save);
    void SetCsvFileImportFolder(const char* path, BOOL save);
    void SetCsvRuleImportFolder(const char* path, BOOL save);
    void SetCsvRuleExportFolder(const char* path, BOOL save);
    void SetOpenPdfFileFolder(const char* path, BOOL save);

    // --- ini settings ---
    int m_nWindowStatus = 5;
    CRect m_rcWindow {0, 0, 100, 100};
    COLORREF m_crViewBack = 0xFFFFFF;
    int m_nZoom = -1;
    BOOL m_bShowRuler = TRUE;
    BOOL m_bShowGuide = FALSE;
    int m_nLastTemplateDialogPage = 0;
    int m_nImageDisplayType = 0;
    int m_nAutoSaveInterval = 0;      // milliseconds
    CString m_strAutoSavePath;        // folder and name prefix of autosave files
    int m_nPrintOffsetX = 0;
    int m_nPrintOffsetY = 0;
    int m_nDrawArea = 0;              // 0 or page flag 0x1000
    COLORREF m_crGrid = 0xA6A6A6;
    int m_nGridPitch = 50;            // half the stored "Interval"
    int m_nFitGrid = 0;               // 0 or view flag 8
    int m_nGridVisible = 0;           // 0 or page flag 0x80
    int m_nGridType = 0;
    CRect m_rcPreview;
    int m_nSymbolLastSelect = 0;
    int m_nShapeLastSelect = 0;
    int m_nFavoriteLastSelect = 0;
    int m_nSymbolScale = 0;           // percent, never 0 once loaded
    BOOL m_bLockMsgFlag = FALSE;
    BOOL m_bDrawPreview = TRUE;
    CString m_strSelectRule;
    int m_nSelectSort = 0;
    int m_nSortType = 0;
    BOOL m_bSettingsLoaded = FALSE;

    // --- registry settings ---
    BOOL m_bRememberFolders = FALSE;
    DWORD m_dwDIOLDMode = 0;
    DWORD m_dwDIPRINTMode = 0;
    BOOL m_bShowGuidance = FALSE;
    CString m_strSaveImageExt;
    int m_nSaveImageMode = 0;
    int m_nSaveImageDpi = 0;
    BOOL m_bAddBlankFlag = FALSE;
    int m_nAddBlankLen = 0;           // millimetres, 1 to 30
    BOOL m_bFitToPaper = FALSE;       // not stored

    // --- folders ---
    CString m_strAppFolder;           // with a trailing separator
    CString m_strCommonDataRoot;
    CString m_strCommonDataFolder;    // with a trailing separator
    CString m_strUserDataFolder;      // with a trailing separator
    CString m_strMyDocuments;
    CString m_strMyPictures;
    CString m_strLocalAppData;
    CString m_strDocFolder;
    CString m_strExtractFolder;

    // The last-used folders, stored without a trailing separator.
    CString m_strMainDocFolder;
    CString m_strImageExportFolder;
    CString m_strEpsFolder;
    CString m_strPdfFolder;
    CString m_strImageImportFolder;
    CString m_strQvtFolder;
    CString m_strMapFolder;
    CString m_strRpzExportFolder;
    CString m_strRpzImportFolder;
    CString m_strBackFolder;
    CString m_strCadExportFolder;
    CString m_strCadImportFolder;
    CString m_strVorlanImportFolder;
    CString m_strVorlanExportFolder;
    CString m_strCsvFileImportFolder;
    CString m_strCsvRuleImportFolder;
    CString m_strCsvRuleExportFolder;
    CString m_strOpenPdfFileFolder;

    // The company information and the link file of an "S" start.
    CUserInfo& m_userInfo = AppUserInfo();
    CLinkFileData& m_linkFile = AppLinkFile();

    // --- start-up state ---
    BOOL m_bShowStartScreen = TRUE;
    BOOL m_bStartScreenRunning = FALSE;
    BOOL m_bReturningToStart = FALSE;
    int m_nStartPage = 0;
    int m_nStartResult = 0;
    BOOL m_bFrameHiddenForStart = FALSE;
    BOOL m_bSecondInstance = FALSE;
    BOOL m_bLoginOnShow = FALSE;
    BOOL m_bShareNextFloorPlan = FALSE;
    BOOL m_bOpening = FALSE;
    CString m_strOpenedPath;
    // Temporary files of the open and save paths, deleted at exit. Kept as
    // strings: a fixed buffer would cut long paths.
    CString m_szOpenCopy;
    CString m_szSaveCopy;
    // The file the last save wrote.
    CString m_strLastSavePath;
    // Whether the last save query was answered (Yes with a save, or No).
    BOOL m_bSaveQueryAnswered = FALSE;
    // Files deleted when the application object ends.
    std::vector<CString> m_lstDeleteAtExit;
    CString m_strPrinterDevice;
    NamedSharedMemory m_hSharedBlock;
    void* m_pSharedBlock = nullptr;
    qelWaitDialog m_waitDialog;
    qelWaiInfotDialog m_waitInfoDialog;

    qelOwnedPtrArray<FontRecord> m_fontList{TRUE};
    qelOwnedPtrArray<FontRecord> m_bannerFontList{TRUE};
    kvoImageList m_textureList;
    kvoImageList m_patternList;

private:
    void WriteRecentFileList(const std::vector<CString>& files);
    void SetLastFolder(CString qelApp::*member, const char* valueName, const char* path, BOOL save);
    // Start-up steps (qelApp_Startup.cpp).
    BOOL CheckSingleInstance(const CMyAppCommandLineInfo& cmdInfo);
    // FALSE when an update is to be installed and the program must end.
    BOOL RunOnlineUpdater();
    BOOL RunLauncherPath(const CMyAppCommandLineInfo& cmdInfo);
    void RegisterMainWindow();
    BOOL ProcessShellCommand(const CMyAppCommandLineInfo& cmdInfo);
    void DeleteQueuedFiles();
    void InstallMessageFilter();
    void PostToMainWindow(UINT command);

    const qelSettingsSource* m_pSettingsSource = nullptr;
    std::vector<CString> m_commandLine;
    std::unique_ptr<qelAppServices> m_services;
    std::unique_ptr<qelMainFrame> m_pMainWnd;
    std::unique_ptr<MessageChannelServer> m_channel;
    std::unique_ptr<QObject> m_eventFilter;
    std::function<qelInPlaceInput()> m_inPlaceInputSource;
    StartScreenRunner m_startScreenRunner;
    CompanyInfoWizard m_companyInfoWizard;
    PaperFormRunner m_paperFormRunner;
    // A new document in the main window, made on first use.
    qelDocument* NewDocumentInFrame();
    BOOL PostToNimbrel(UINT message, WPARAM wParam, const CString& data = CString());
    void NimbrelFileMessage(UINT message, const char* fileName, int dataType);
};

// The program's application object; NULL when none is alive.
qelApp* AfxGetApp();
