// The settings of the application object: the ini keys of the profile and
// the per-user and per-machine registry values.
#include "app/qelApp.h"

#include "app/qelSettingsRegistry.h"
#include "app/qelShellUtil.h"
#include "platform/system/FileSystem.h"
#include "platform/system/DesktopMetrics.h"

#include <algorithm>

namespace {

constexpr DWORD kStringBuffer = 1023;
// Gives left, top, right and bottom, thus a window 650 wide and 450 high.
const CRect kFallbackWindow {100, 100, 750, 550};

// Tells a rectangle that was never filled from a real one. All four edges must be zero or below:
// {0, 0, 0, 0} counts as unset, while {-1920, 0, 0, 1080}, on a screen to the left, counts as set
// because of its bottom edge.
bool allAtMostZero(const RECT& r)
{
    return r.left <= 0 && r.top <= 0 && r.right <= 0 && r.bottom <= 0;
}

// Opens product key + subkeys of a root for reading, runs `read` with the
// innermost key and the chain's flag, and closes the keys in reverse order.
template <class F>
void readChain(HKEY root, std::initializer_list<const char*> subKeys, F read)
{
    // Room for the product key and up to three subkeys; the callers here pass one or two. With
    // {"Setting", "SaveImage"} the innermost key is keys[2] and n ends at 3.
    HKEY keys[4] = {};
    int n = 0;
    BOOL ok = SettingsOpenKey(root, kProductKey, &keys[n++], TRUE);
    for (const char* sub : subKeys) {
        ok = SettingsOpenKey(keys[n - 1], sub, &keys[n], ok);
        ++n;
    }
    // Called even when a key could not be opened, with the flag saying so. This gives the
    // callbacks the chance to assign their defaults in that case too.
    read(keys[n - 1], ok);
    for (int i = n - 1; i >= 0; --i)
        SettingsCloseKeys({keys[i]});
}

// As readChain, but creating the keys with full access below HKEY_CURRENT_USER;
// returns the first registry error, ERROR_SUCCESS when all was written.
template <class F>
LSTATUS writeChain(std::initializer_list<const char*> subKeys, F write)
{
    HKEY keys[4] = {};
    int n = 0;
    LSTATUS error = ERROR_SUCCESS;
    BOOL ok = SettingsCreateKey(HKEY_CURRENT_USER, kProductKey, &keys[n++], TRUE, &error);
    for (const char* sub : subKeys) {
        ok = SettingsCreateKey(keys[n - 1], sub, &keys[n], ok, &error);
        ++n;
    }
    // The callback gets the same error variable as the key creation, so a failed write inside it
    // shows in the value returned below.
    write(keys[n - 1], ok, &error);
    for (int i = n - 1; i >= 0; --i)
        SettingsCloseKeys({keys[i]});
    return error;
}

} // namespace

void qelApp::UseUserSettingsFile()
{
    // MakeUserDataFolder has to run first. The folder it sets ends in "/", which is why no
    // separator is added here.
    m_strProfileName = m_strUserDataFolder + kSettingsFileName;
}

// Needs the document folder from FindStandardFolders, because the autosave path is built below it.
BOOL qelApp::LoadSettings()
{
    // The window rectangle: keep the caption reachable on the work area.
    DesktopMetrics metrics = GetDesktopMetrics();
    const int W = metrics.rcWorkArea.right - metrics.rcWorkArea.left;
    const int H = metrics.rcWorkArea.bottom - metrics.rcWorkArea.top;
    // X and Y are the strips at the right and bottom edges of the work area into which the
    // window's top left corner may not go, so that part of the caption stays in view.
    const int X = metrics.cxFrame + 3 * metrics.cxSize;
    const int Y = metrics.cyFrame + 2 * metrics.cyCaption;

    m_nWindowStatus = int(GetProfileInt("Window", "Status", 3));
    int left = int(GetProfileInt("Window", "left", 0));
    int top = int(GetProfileInt("Window", "top", 0));
    int right = int(GetProfileInt("Window", "right", W));
    int bottom = int(GetProfileInt("Window", "bottom", H - Y));
    // The stored size is kept within bounds and carried to the clamped corner.
    const int width = std::clamp(right - left, 760, 1600);
    const int height = std::clamp(bottom - top, 560, 1200);
    // If W is 1920 and X is 100, a stored left of 3000 becomes 1820. The outer max comes last, so
    // on a work area narrower than X the result is 0, not a negative position.
    left = std::max(0, std::min(left, W - X));
    top = std::max(0, std::min(top, H - Y));
    m_rcWindow = CRect(left, top, left + width, top + height);

    m_crViewBack = COLORREF(GetProfileInt("Window", "Color", 0xC8BEB4));
    m_nZoom = int(GetProfileInt("Window", "Zoom", 1));
    m_bShowRuler = BOOL(GetProfileInt("Window", "bShowRuler", 1));
    m_bShowGuide = BOOL(GetProfileInt("Window", "bShowGuide", 1));
    m_nLastTemplateDialogPage = int(GetProfileInt("Window", "LastTemplateDialogPage", 0));
    m_nImageDisplayType = int(GetProfileInt("Window", "ImageDisplayType", 0));

    // LoadEnvironmentSettings sets the same member from the registry, so whichever of the two runs
    // later decides the interval.
    m_nAutoSaveInterval = int(GetProfileInt("AutoSave", "Interval", 300000));
    CString autoSave = m_strDocFolder + "/" + "自動保存"_sj;
    CreateDirectory(autoSave);
    autoSave += "/Brinkelt";
    CreateDirectory(autoSave);
    // This last part begins a file name and is no folder. OpenDocumentFile recognises autosaved
    // files by comparing their paths with the whole string.
    autoSave += "/" + "自動保存_"_sj;
    // A stored path wins over the one just built, but the folders of the default are made in
    // either case.
    m_strAutoSavePath = GetProfileString("AutoSave", "DefaultPath", autoSave);

    m_nPrintOffsetX = int(GetProfileInt("Print", "OffsetX", 0));
    m_nPrintOffsetY = int(GetProfileInt("Print", "OffsetY", 0));
    m_nDrawArea = int(GetProfileInt("Print", "DrawArea", 0));

    m_crGrid = COLORREF(GetProfileInt("Grid", "Color", 0xC0C0C0));
    // The profile holds twice the pitch: 50 is read as 25, and SaveSettings writes 25 * 2 = 50
    // again. An odd value such as 51 is also read as 25 and comes back as 50.
    m_nGridPitch = int(GetProfileInt("Grid", "Interval", 50)) / 2;
    m_nFitGrid = int(GetProfileInt("Grid", "bFitGrid", 0));
    // Kept as a bit, not as 0 or 1: 128 is the 0x80 that SaveSettings masks out of the page flags.
    // The fit flag and the draw area are likewise held as the bits 8 and 0x1000.
    m_nGridVisible = int(GetProfileInt("Grid", "bVisible", 128));
    m_nGridType = int(GetProfileInt("Grid", "Type", 0));

    m_rcPreview = CRect(int(GetProfileInt("PreviewWindow", "left", 50)), int(GetProfileInt("PreviewWindow", "top", 50)),
                        int(GetProfileInt("PreviewWindow", "right", 550)),
                        int(GetProfileInt("PreviewWindow", "bottom", 550)));

    m_nSymbolLastSelect = int(GetProfileInt("Symbol", "LastSelect", 0));
    m_nShapeLastSelect = int(GetProfileInt("Shape", "LastSelect", 0));
    m_nFavoriteLastSelect = int(GetProfileInt("Favorite", "LastSelect", 0));
    m_nSymbolScale = int(GetProfileInt("Symbol", "Scale", 100));
    // Only a stored zero is replaced here; a key that is not there has its default of 100 already.
    if (m_nSymbolScale == 0)
        m_nSymbolScale = 100;
    m_bLockMsgFlag = BOOL(GetProfileInt("Message", "LockMsgFlag", 1));
    m_bDrawPreview = BOOL(GetProfileInt("Application", "DrawPreview", 1));
    // SaveSettings writes under exactly this key name, so the two spellings have to stay the same
    // or the stored rule is no longer found.
    m_strSelectRule = GetProfileString("SelectRule", "neme", "");

    m_nSelectSort = int(GetProfileInt("ItemSort", "SelectSort", 0));
    m_nSortType = int(GetProfileInt("ItemSort", "SortType", 0));
    return TRUE;
}

BOOL qelApp::SaveSettings()
{
    // The state is first filled from the members, then offered to the settings source, and at last
    // copied back and written. Without a source, or for a field that the source leaves alone, the
    // present value thus goes through unchanged.
    qelWindowState state;
    state.nShowCmd = m_nWindowStatus;
    // One member stands for both guides, so both start alike. On the way back it is on only if
    // both are on.
    state.bGuideH = state.bGuideV = m_bShowGuide;
    state.bShowRuler = m_bShowRuler;
    state.crBack = m_crViewBack;
    state.nOffsetX = m_nPrintOffsetX;
    state.nOffsetY = m_nPrintOffsetY;
    state.dwViewFlags = DWORD(m_nFitGrid);
    state.nZoom = m_nZoom;
    state.crGrid = m_crGrid;
    state.nGridPitch = m_nGridPitch;
    state.nGridType = m_nGridType;
    // Two members share this word without overlapping. A value of 0x1080 is split by the masks
    // below into a draw area of 0x1000 and a visible grid of 0x80.
    state.dwPageFlags = DWORD(m_nGridVisible | m_nDrawArea);
    if (m_pSettingsSource)
        m_pSettingsSource->GetWindowState(state);

    m_nWindowStatus = state.nShowCmd;
    CRect rc = m_rcWindow;
    if (allAtMostZero(rc))
        rc = kFallbackWindow;
    // The frame rectangle reported by the source goes before the stored one, which is replaced by
    // the fallback only when it is unset.
    if (!allAtMostZero(state.rcFrame))
        rc = state.rcFrame;
    if (state.nShowCmd != 5 && allAtMostZero(rc)) {
        rc = kFallbackWindow;
        if (state.nShowCmd != 3)
            m_nWindowStatus = 5;
    }
    m_rcWindow = rc;
    m_bShowGuide = state.bGuideH && state.bGuideV;
    m_bShowRuler = state.bShowRuler ? TRUE : FALSE;
    m_crViewBack = state.crBack;
    m_nPrintOffsetX = state.nOffsetX;
    m_nPrintOffsetY = state.nOffsetY;
    m_crGrid = state.crGrid;
    m_nGridPitch = state.nGridPitch;
    m_nGridType = state.nGridType;
    m_nDrawArea = int(state.dwPageFlags & 0x1000);
    m_nGridVisible = int(state.dwPageFlags & 0x80);
    m_nFitGrid = int(state.dwViewFlags & 8);
    // Fitting the whole page is stored as zoom 0, so a zoom of 0 in the profile stands for that
    // mode.
    m_nZoom = state.bFitWholePage ? 0 : state.nZoom;

    // The members are written after the copying back, so the profile and the running program hold
    // the same values.
    WriteProfileInt("Window", "Status", m_nWindowStatus);
    WriteProfileInt("Window", "left", m_rcWindow.left);
    WriteProfileInt("Window", "top", m_rcWindow.top);
    WriteProfileInt("Window", "right", m_rcWindow.right);
    WriteProfileInt("Window", "bottom", m_rcWindow.bottom);
    WriteProfileInt("Window", "Color", int(m_crViewBack));
    WriteProfileInt("Window", "Zoom", m_nZoom);
    WriteProfileInt("Window", "bShowRuler", m_bShowRuler);
    WriteProfileInt("Window", "bShowGuide", m_bShowGuide);
    WriteProfileInt("Window", "LastTemplateDialogPage", m_nLastTemplateDialogPage);
    WriteProfileInt("Window", "ImageDisplayType", m_nImageDisplayType);
    WriteProfileInt("AutoSave", "Interval", m_nAutoSaveInterval);
    WriteProfileString("AutoSave", "DefaultPath", m_strAutoSavePath);
    WriteProfileInt("Print", "OffsetX", m_nPrintOffsetX);
    WriteProfileInt("Print", "OffsetY", m_nPrintOffsetY);
    WriteProfileInt("Print", "DrawArea", m_nDrawArea);
    WriteProfileInt("Grid", "Color", int(m_crGrid));
    WriteProfileInt("Grid", "Interval", m_nGridPitch * 2);
    WriteProfileInt("Grid", "bFitGrid", m_nFitGrid);
    WriteProfileInt("Grid", "bVisible", m_nGridVisible);
    WriteProfileInt("Grid", "Type", m_nGridType);
    WriteProfileInt("PreviewWindow", "left", m_rcPreview.left);
    WriteProfileInt("PreviewWindow", "top", m_rcPreview.top);
    WriteProfileInt("PreviewWindow", "right", m_rcPreview.right);
    WriteProfileInt("PreviewWindow", "bottom", m_rcPreview.bottom);
    WriteProfileInt("Symbol", "LastSelect", m_nSymbolLastSelect);
    WriteProfileInt("Shape", "LastSelect", m_nShapeLastSelect);
    WriteProfileInt("Favorite", "LastSelect", m_nFavoriteLastSelect);
    WriteProfileInt("Symbol", "Scale", m_nSymbolScale);
    WriteProfileInt("Message", "LockMsgFlag", m_bLockMsgFlag);
    WriteProfileInt("Application", "DrawPreview", m_bDrawPreview);
    WriteProfileString("SelectRule", "neme", m_strSelectRule);
    // The results of the profile writes are not looked at, so TRUE does not tell that they
    // succeeded.
    return TRUE;
}

void qelApp::LoadEnvironmentSettings()
{
    readChain(HKEY_CURRENT_USER, {"Environment"}, [this](HKEY key, BOOL ok) {
        // The default is 0, so without a stored choice PrepareFolders puts the last-used folders
        // back to their defaults at each start.
        m_bRememberFolders = BOOL(SettingsReadDword(key, "LastFolder", 0, ok));
        // The registry holds minutes and the member milliseconds: the default of 10 becomes
        // 600000.
        m_nAutoSaveInterval = int(SettingsReadDword(key, "AutoSaveInterval", 10, ok) * 60000u);
    });
}

LSTATUS qelApp::SaveEnvironmentSettings()
{
    return writeChain({"Environment"}, [this](HKEY key, BOOL ok, LSTATUS* error) {
        ok = SettingsWriteDword(key, "LastFolder", DWORD(m_bRememberFolders), ok, error);
        // The division drops any part of a minute, so 300000 is stored as 5 and 90000 as 1.
        SettingsWriteDword(key, "AutoSaveInterval", DWORD(m_nAutoSaveInterval / 60000), ok, error);
    });
}

void qelApp::LoadOtherSettings()
{
    readChain(HKEY_CURRENT_USER, {"OtherSettings"}, [this](HKEY key, BOOL ok) {
        m_dwDIOLDMode = SettingsReadDword(key, "DIOLDMode", 0, ok);
        m_dwDIPRINTMode = SettingsReadDword(key, "DIPRINTMode", 0, ok);
    });
}

LSTATUS qelApp::SaveOtherSettings()
{
    return writeChain({"OtherSettings"}, [this](HKEY key, BOOL ok, LSTATUS* error) {
        // The result goes into the flag of the second write, so that write knows whether the first
        // one worked.
        ok = SettingsWriteDword(key, "DIOLDMode", m_dwDIOLDMode, ok, error);
        SettingsWriteDword(key, "DIPRINTMode", m_dwDIPRINTMode, ok, error);
    });
}

void qelApp::LoadGuidanceFlag()
{
    readChain(HKEY_CURRENT_USER, {"Prompt"}, [this](HKEY key, BOOL ok) {
        // The default of 1 keeps the guidance on until the user has turned it off.
        m_bShowGuidance = BOOL(SettingsReadDword(key, "TemplateOpen", 1, ok));
    });
}

LSTATUS qelApp::SaveGuidanceFlag()
{
    return writeChain({"Prompt"}, [this](HKEY key, BOOL ok, LSTATUS* error) {
        SettingsWriteDword(key, "TemplateOpen", DWORD(m_bShowGuidance), ok, error);
    });
}

void qelApp::LoadSaveImageSettings()
{
    readChain(HKEY_CURRENT_USER, {"Setting", "SaveImage"}, [this](HKEY key, BOOL ok) {
        m_strSaveImageExt = SettingsReadString(key, "Ext", "BMP", kStringBuffer, ok);
        m_nSaveImageMode = int(SettingsReadDword(key, "Mode", 0, ok));
        m_nSaveImageDpi = int(SettingsReadDword(key, "SelDPI", 200, ok));
    });
    // Lies beside "SaveImage" under the same "Setting" key and is opened by a chain of its own, as
    // readChain closes its keys before it returns.
    readChain(HKEY_CURRENT_USER, {"Setting", "PrintOptions"}, [this](HKEY key, BOOL ok) {
        m_bAddBlankFlag = BOOL(SettingsReadDword(key, "AddBlankFlag", 0, ok));
        m_nAddBlankLen = int(SettingsReadDword(key, "AddBlankLen", 5, ok));
        // A length outside 1 to 30 goes back to 5, not to the nearest limit: 30 stays and 31
        // becomes 5. A huge DWORD turns negative in the conversion to int and is caught by the
        // first test.
        if (m_nAddBlankLen < 1 || m_nAddBlankLen > 30)
            m_nAddBlankLen = 5;
    });
    // Not kept in the registry: each load switches it off, and SaveSaveImageSettings does not
    // write it.
    m_bFitToPaper = FALSE;
}

LSTATUS qelApp::SaveSaveImageSettings()
{
    LSTATUS rc = writeChain({"Setting", "SaveImage"}, [this](HKEY key, BOOL ok, LSTATUS* error) {
        ok = SettingsWriteString(key, "Ext", m_strSaveImageExt, ok, error);
        ok = SettingsWriteDword(key, "Mode", DWORD(m_nSaveImageMode), ok, error);
        SettingsWriteDword(key, "SelDPI", DWORD(m_nSaveImageDpi), ok, error);
    });
    // Written even when the first group failed, so an error there does not cost the print options.
    LSTATUS rc2 = writeChain({"Setting", "PrintOptions"}, [this](HKEY key, BOOL ok, LSTATUS* error) {
        ok = SettingsWriteDword(key, "AddBlankFlag", DWORD(m_bAddBlankFlag), ok, error);
        SettingsWriteDword(key, "AddBlankLen", DWORD(m_nAddBlankLen), ok, error);
    });
    // When both groups fail, the error of the first is the one reported.
    return rc != ERROR_SUCCESS ? rc : rc2;
}

DWORD qelApp::ReadAnUseNet()
{
    DWORD value = 0;
    // This value and those of the three methods below belong to the machine, not to the user. The
    // code here only reads them, as writeChain works below HKEY_CURRENT_USER alone.
    readChain(HKEY_LOCAL_MACHINE, {"Environment"}, [&](HKEY key, BOOL ok) {
        value = SettingsReadDword(key, "AnUseNet", 0, ok);
    });
    return value;
}

CString qelApp::ReadInstallDir()
{
    CString value;
    readChain(HKEY_LOCAL_MACHINE, {"Directories"}, [&](HKEY key, BOOL ok) {
        value = SettingsReadString(key, "InstallDir", "", kStringBuffer, ok);
    });
    return value;
}

CString qelApp::ReadCommonDataDir()
{
    CString value;
    readChain(HKEY_LOCAL_MACHINE, {"Directories"}, [&](HKEY key, BOOL ok) {
        // The empty default matters to FindCommonDataFolder, which takes an empty result as the
        // sign to use the system's common data folder instead.
        value = SettingsReadString(key, "CommonDataDir", "", 1024, ok);
    });
    return value;
}

CString qelApp::ReadCurrentVersion()
{
    CString value;
    readChain(HKEY_LOCAL_MACHINE, {"VersionInfo"}, [&](HKEY key, BOOL ok) {
        // The string can come back empty, as that is the default, so a caller has to allow for an
        // installation without a version value.
        value = SettingsReadString(key, "CurrentVersion", "", 256, ok);
    });
    return value;
}
