#pragma once

// The application object: here its settings (ini file and registry), its
// folders and the eighteen last-used folders. Start-up, document opening and
// the other duties come with their own work.

#include "platform/base/Geometry.h"
#include "platform/system/Profile.h"
#include "platform/system/Registry.h"
#include "platform/text/CString.h"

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

class qelApp : public CAppProfile {
public:
    qelApp();
    ~qelApp();
    qelApp(const qelApp&) = delete;
    qelApp& operator=(const qelApp&) = delete;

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

private:
    void SetLastFolder(CString qelApp::*member, const char* valueName, const char* path, BOOL save);

    const qelSettingsSource* m_pSettingsSource = nullptr;
};
