// The settings store: every default with no ini file, what an independent
// ini reader finds in the file we write, odd stored values, the window
// rectangle against a small work area, and the registry settings.
#include "AppTestSupport.h"

#include "app/qelApp.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Profile.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <map>
#include <string>

namespace {

// Checks how qelApp loads and saves its settings, which live partly in an ini file and partly in
// registry keys. Each test gets its own data root and fake screen, set up before its body creates
// a qelApp, so what one test stores is not there for the next. Tests put values in the ini file or
// the registry, run the load methods and compare the members, or set members, save, and look at
// what was stored. A saved file is read both by an outside tool and by a second qelApp on the same
// root, so an error shared by our own writer and reader still shows.
class SettingsTest : public testing::Test {
protected:
    FreshDataRoot root;
    FakeScreen screen;

    // The start-up steps that lead to loaded settings.
    static void Start(qelApp& app)
    {
        // The folders and the ini path must be set before LoadSettings, which reads the file that
        // UseUserSettingsFile has chosen. LoadSaveImageSettings reads the registry instead.
        app.PrepareFolders();
        app.UseUserSettingsFile();
        app.LoadSettings();
        app.LoadSaveImageSettings();
    }

    // Spelled out by hand rather than taken from the app, so that a change of the file's place or
    // name makes a test fail.
    CString IniPath() const { return root.path() + "/local/Tolbreck Brinkelt 3/Brinkelt/Tolbreck Brinkelt3.ini"; }
};

TEST_F(SettingsTest, NoIniGivesEveryDefault)
{
    qelApp app;
    Start(app);
    EXPECT_EQ(app.m_strProfileName, IniPath());
    EXPECT_EQ(GetFileAttributes(IniPath()), INVALID_FILE_ATTRIBUTES); // loading writes nothing

    // The names only label a failure message and are not looked up anywhere. The actual values are
    // copied when the table is built, so the loads have to come before it.
    struct {
        const char* name;
        int actual;
        int expected;
    } numbers[] = {
        {"Status", app.m_nWindowStatus, 3},
        {"left", app.m_rcWindow.left, 0},
        {"top", app.m_rcWindow.top, 0},
        {"right", app.m_rcWindow.right, 1280},        // work area width
        {"bottom", app.m_rcWindow.bottom, 1000 - 50}, // height minus frame and two captions
        {"Color", int(app.m_crViewBack), 0xC8BEB4},
        {"Zoom", app.m_nZoom, 1},
        {"bShowRuler", app.m_bShowRuler, 1},
        {"bShowGuide", app.m_bShowGuide, 1},
        {"LastTemplateDialogPage", app.m_nLastTemplateDialogPage, 0},
        {"ImageDisplayType", app.m_nImageDisplayType, 0},
        {"AutoSave Interval", app.m_nAutoSaveInterval, 300000},
        {"OffsetX", app.m_nPrintOffsetX, 0},
        {"OffsetY", app.m_nPrintOffsetY, 0},
        {"DrawArea", app.m_nDrawArea, 0},
        {"Grid Color", int(app.m_crGrid), 0xC0C0C0},
        {"Grid pitch", app.m_nGridPitch, 25},
        {"bFitGrid", app.m_nFitGrid, 0},
        {"bVisible", app.m_nGridVisible, 128},
        {"Type", app.m_nGridType, 0},
        {"Preview left", app.m_rcPreview.left, 50},
        {"Preview top", app.m_rcPreview.top, 50},
        {"Preview right", app.m_rcPreview.right, 550},
        {"Preview bottom", app.m_rcPreview.bottom, 550},
        {"Symbol LastSelect", app.m_nSymbolLastSelect, 0},
        {"Shape LastSelect", app.m_nShapeLastSelect, 0},
        {"Favorite LastSelect", app.m_nFavoriteLastSelect, 0},
        {"Symbol Scale", app.m_nSymbolScale, 100},
        {"LockMsgFlag", app.m_bLockMsgFlag, 1},
        {"DrawPreview", app.m_bDrawPreview, 1},
        {"SelectSort", app.m_nSelectSort, 0},
        {"SortType", app.m_nSortType, 0},
        {"LastFolder", app.m_bRememberFolders, 0},
        {"DIOLDMode", int(app.m_dwDIOLDMode), 0},
        {"DIPRINTMode", int(app.m_dwDIPRINTMode), 0},
        {"TemplateOpen", app.m_bShowGuidance, 1},
        {"Mode", app.m_nSaveImageMode, 0},
        {"SelDPI", app.m_nSaveImageDpi, 200},
        {"AddBlankFlag", app.m_bAddBlankFlag, 0},
        {"AddBlankLen", app.m_nAddBlankLen, 5},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(n.actual, n.expected) << n.name;
    EXPECT_EQ(app.m_strSelectRule, CString(""));
    EXPECT_EQ(app.m_strSaveImageExt, CString("BMP"));

    // The autosave prefix lies in two new folders below the document folder.
    CString autoSaveFolder = app.m_strDocFolder + "/" + "自動保存"_sj + "/Brinkelt";
    // The last part is the start of a file name, not a folder, which is why the folder above it is
    // checked separately.
    EXPECT_EQ(app.m_strAutoSavePath, autoSaveFolder + "/" + "自動保存_"_sj);
    EXPECT_EQ(GetFileAttributes(autoSaveFolder), FILE_ATTRIBUTE_DIRECTORY);
}

// Runs crudini on the file and returns section/key -> value as it read them.
// crudini reads the file from its standard input, where Python passes bytes
// that are not UTF-8 through unchanged, so code page 932 values come back as
// they stand.
std::map<std::string, std::string> ReadWithCrudini(const CString& file)
{
    std::map<std::string, std::string> values;
    QString tool = QStandardPaths::findExecutable("crudini");
    EXPECT_FALSE(tool.isEmpty()) << "crudini is missing (package crudini)";
    // An EXPECT failure does not end the function, and the ASSERT macros cannot be used in one
    // that returns a value, so the missing tool needs this explicit return.
    if (tool.isEmpty())
        return values;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Turns on Python's UTF-8 mode whatever the locale of the machine, which is what lets bytes
    // that are not UTF-8 pass from input to output.
    env.insert("PYTHONUTF8", "1");
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QString::fromStdString(NativePath(file)));
    p.start(tool, {"--get", "--format=lines", "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::string out = p.readAllStandardOutput().toStdString();
    // Lines read "[ section ] key = value".
    size_t pos = 0;
    while (pos < out.size()) {
        size_t nl = out.find('\n', pos);
        std::string line = out.substr(pos, nl - pos);
        // The last line may lack a newline. Then nl is npos, substr stops at the end of the text
        // by itself, and pos is set to the size so that the loop ends.
        pos = nl == std::string::npos ? out.size() : nl + 1;
        size_t close = line.find(" ] ");
        size_t eq = line.find(" = ");
        if (line.rfind("[ ", 0) != 0 || close == std::string::npos)
            continue;
        std::string section = line.substr(2, close - 2);
        // In "[ Window ] Zoom = 150" close is 8 and eq is 15: the section is 6 characters from 2,
        // the key 15 - 8 - 3 = 4 characters from 11, and the value starts at 18. A line without "
        // = " is a key with an empty value.
        std::string key = eq == std::string::npos ? line.substr(close + 3) : line.substr(close + 3, eq - close - 3);
        values[section + "/" + key] = eq == std::string::npos ? "" : line.substr(eq + 3);
    }
    return values;
}

TEST_F(SettingsTest, SavedIniReadsTheSameInCrudini)
{
    qelApp app;
    Start(app);
    // This rectangle lies within the limits that loading applies to position and size, so it must
    // come back unchanged below.
    app.m_rcWindow = CRect(20, 30, 1020, 830);
    // The file holds colours as decimal numbers, so 0x123456 is expected as 1193046, and the
    // default grid colour 0xC0C0C0 as 12632256.
    app.m_crViewBack = 0x123456;
    app.m_nZoom = 150;
    // The file's Interval is twice the pitch: 12 is written as 24 and halved again on loading.
    app.m_nGridPitch = 12;
    app.m_nPrintOffsetX = -15;
    app.m_strSelectRule = "物件ルール"_sj;
    ASSERT_TRUE(app.SaveSettings());

    std::map<std::string, std::string> read = ReadWithCrudini(IniPath());
    // This is the full content of the file, not a selection: the maps are compared whole, so a
    // setting added to or dropped from SaveSettings must be changed here too. The text values are
    // compared as raw code page 932 bytes.
    const std::map<std::string, std::string> expected = {
        {"Window/Status", "3"},
        {"Window/left", "20"},
        {"Window/top", "30"},
        {"Window/right", "1020"},
        {"Window/bottom", "830"},
        {"Window/Color", "1193046"},
        {"Window/Zoom", "150"},
        {"Window/bShowRuler", "1"},
        {"Window/bShowGuide", "1"},
        {"Window/LastTemplateDialogPage", "0"},
        {"Window/ImageDisplayType", "0"},
        {"AutoSave/Interval", "300000"},
        {"AutoSave/DefaultPath", app.m_strAutoSavePath.str()},
        {"Print/OffsetX", "-15"},
        {"Print/OffsetY", "0"},
        {"Print/DrawArea", "0"},
        {"Grid/Color", "12632256"},
        {"Grid/Interval", "24"},
        {"Grid/bFitGrid", "0"},
        {"Grid/bVisible", "128"},
        {"Grid/Type", "0"},
        {"PreviewWindow/left", "50"},
        {"PreviewWindow/top", "50"},
        {"PreviewWindow/right", "550"},
        {"PreviewWindow/bottom", "550"},
        {"Symbol/LastSelect", "0"},
        {"Symbol/Scale", "100"},
        {"Shape/LastSelect", "0"},
        {"Favorite/LastSelect", "0"},
        {"Message/LockMsgFlag", "1"},
        {"Application/DrawPreview", "1"},
        {"SelectRule/neme", "物件ルール"_sj.str()},
    };
    EXPECT_EQ(read, expected);

    // And we read back what we wrote.
    qelApp again;
    Start(again);
    EXPECT_EQ(again.m_rcWindow, CRect(20, 30, 1020, 830));
    EXPECT_EQ(again.m_nGridPitch, 12);
    EXPECT_EQ(again.m_strSelectRule, "物件ルール"_sj);
    EXPECT_EQ(again.m_nPrintOffsetX, -15);
}

TEST_F(SettingsTest, OddStoredValuesReadAsTheRulesSay)
{
    qelApp app;
    app.PrepareFolders();
    app.UseUserSettingsFile();
    // Halving an odd interval drops the remainder: 51 loads as pitch 25, and saving that writes
    // 50, so the odd value does not survive a load and a save.
    ASSERT_TRUE(app.WriteProfileString("Grid", "Interval", "51"));
    // A scale of 0 is not accepted and gives way to the default of 100.
    ASSERT_TRUE(app.WriteProfileString("Symbol", "Scale", "0"));
    app.LoadSettings();
    EXPECT_EQ(app.m_nGridPitch, 25);
    EXPECT_EQ(app.m_nSymbolScale, 100);
    ASSERT_TRUE(app.SaveSettings());
    EXPECT_EQ(GetPrivateProfileString("Grid", "Interval", "", app.m_strProfileName), CString("50"));

    // Lengths 1 to 30 are accepted, with both ends tested, and anything else gives 5. The order
    // matters: 40 comes right after 1, so a loader that kept the previous value instead of setting
    // the default would be caught.
    struct {
        DWORD stored;
        int read;
    } lengths[] = {{31, 5}, {0, 5}, {30, 30}, {1, 1}, {40, 5}, {0xFFFFFFFF, 5}};
    for (const auto& c : lengths) {
        SeedDword(HKEY_CURRENT_USER, "Setting\\PrintOptions", "AddBlankLen", c.stored);
        app.LoadSaveImageSettings();
        EXPECT_EQ(app.m_nAddBlankLen, c.read) << c.stored;
    }

    // A string where a number belongs reads as the default.
    SeedString(HKEY_CURRENT_USER, "Setting\\PrintOptions", "AddBlankLen", "12");
    // The strings here and below differ from the defaults, such as "300" against 200 and "0"
    // against TRUE, so a loader that converted text to a number would be noticed.
    SeedString(HKEY_CURRENT_USER, "Setting\\SaveImage", "SelDPI", "300");
    SeedString(HKEY_CURRENT_USER, "Prompt", "TemplateOpen", "0");
    SeedString(HKEY_CURRENT_USER, "Environment", "LastFolder", "1");
    // The opposite mismatch: a number where a string belongs also gives the default, here BMP.
    SeedDword(HKEY_CURRENT_USER, "Setting\\SaveImage", "Ext", 7);
    app.LoadSaveImageSettings();
    app.LoadGuidanceFlag();
    app.LoadEnvironmentSettings();
    EXPECT_EQ(app.m_nAddBlankLen, 5);
    EXPECT_EQ(app.m_nSaveImageDpi, 200);
    EXPECT_EQ(app.m_bShowGuidance, TRUE);
    EXPECT_EQ(app.m_bRememberFolders, FALSE);
    EXPECT_EQ(app.m_strSaveImageExt, CString("BMP"));
}

TEST_F(SettingsTest, IniAutoSaveIntervalReplacesTheRegistryOne)
{
    // Seeded before the app exists, because the registry interval has already been read by the
    // time UseUserSettingsFile returns. It is in minutes and the member in milliseconds: 3 becomes
    // 180000.
    SeedDword(HKEY_CURRENT_USER, "Environment", "AutoSaveInterval", 3);
    qelApp app;
    app.PrepareFolders();
    app.UseUserSettingsFile();
    EXPECT_EQ(app.m_nAutoSaveInterval, 180000);
    app.LoadSettings();
    // With no interval in the ini file, LoadSettings sets its own default of five minutes and does
    // not keep the 180000 from the registry.
    EXPECT_EQ(app.m_nAutoSaveInterval, 300000);
    ASSERT_TRUE(app.WriteProfileInt("AutoSave", "Interval", 120000));
    // Reads the registry again first, so that the ini value has to win over one loaded just before
    // it. The order of the two loads therefore decides the result.
    app.LoadEnvironmentSettings();
    app.LoadSettings();
    EXPECT_EQ(app.m_nAutoSaveInterval, 120000);
}

TEST_F(SettingsTest, WindowRectangleIsPulledBackAndClamped)
{
    // Work area 1280 x 1000: left stays within 0 .. 1168, top within 0 .. 950.
    struct {
        // The size is limited as well, to 760 x 560 at least and 1600 x 1200 at most, measured
        // from the top left corner. An inverted rectangle has a negative size and so gets the
        // minimum: 300 + 760 = 1060 and 200 + 560 = 760.
        CRect stored;
        CRect loaded;
    } cases[] = {
        {{5000, 5000, 5800, 5600}, {1168, 950, 1968, 1550}}, // far right and below: size kept
        {{-3000, -200, -2000, 400}, {0, 0, 1000, 600}},      // far left and above
        {{10, 10, 20, 20}, {10, 10, 770, 570}},              // too small
        {{0, 0, 5000, 5000}, {0, 0, 1600, 1200}},            // too large
        {{100, 100, 900, 700}, {100, 100, 900, 700}},        // fits
        {{300, 200, 100, 100}, {300, 200, 1060, 760}},       // inverted
    };
    qelApp app;
    app.PrepareFolders();
    app.UseUserSettingsFile();
    // One app serves all the cases, since each LoadSettings reads the four edges from the file
    // again.
    for (const auto& c : cases) {
        app.WriteProfileInt("Window", "left", c.stored.left);
        app.WriteProfileInt("Window", "top", c.stored.top);
        app.WriteProfileInt("Window", "right", c.stored.right);
        app.WriteProfileInt("Window", "bottom", c.stored.bottom);
        app.LoadSettings();
        EXPECT_EQ(app.m_rcWindow, c.loaded) << c.stored.left << "," << c.stored.top;
    }
}

// Stands in for the main window as the source that SaveSettings asks for the current state. It
// hands out whatever the test has put in its public state.
class FakeFrame : public qelSettingsSource {
public:
    qelWindowState state;
    void GetWindowState(qelWindowState& s) const override { s = state; }
};

TEST_F(SettingsTest, SavingTakesTheWindowsState)
{
    qelApp app;
    Start(app);
    FakeFrame frame;
    frame.state.nShowCmd = 3;
    frame.state.rcFrame = CRect(40, 50, 1040, 850);
    frame.state.bGuideH = TRUE;
    // With one guide on and the other off, bShowGuide is written as 0.
    frame.state.bGuideV = FALSE;
    frame.state.bShowRuler = FALSE;
    frame.state.crBack = 0x00FF00;
    frame.state.nOffsetX = 3;
    frame.state.nOffsetY = -4;
    // The file's bFitGrid takes just the bit 8 from these flags, so the 1 must not turn up in it.
    frame.state.dwViewFlags = 8 | 1;
    frame.state.nZoom = 75;
    // Fitting the whole page takes precedence over the zoom: Zoom is written as 0, not 75.
    frame.state.bFitWholePage = TRUE;
    frame.state.crGrid = 0x0000FF;
    frame.state.nGridPitch = 20;
    frame.state.nGridType = 2;
    // One word feeds two settings: DrawArea gets 0x1000 and bVisible gets 0x80, which is 128. The
    // extra 0x4 must appear in neither.
    frame.state.dwPageFlags = 0x1000 | 0x80 | 0x4;
    app.SetSettingsSource(&frame);
    ASSERT_TRUE(app.SaveSettings());

    struct {
        const char* section;
        const char* key;
        int value;
    } written[] = {
        {"Window", "Status", 3},   {"Window", "left", 40},     {"Window", "bottom", 850},
        {"Window", "bShowGuide", 0}, {"Window", "bShowRuler", 0}, {"Window", "Color", 0x00FF00},
        {"Window", "Zoom", 0},     {"Print", "OffsetX", 3},    {"Print", "OffsetY", -4},
        {"Print", "DrawArea", 0x1000}, {"Grid", "Color", 0xFF}, {"Grid", "Interval", 40},
        {"Grid", "bFitGrid", 8},   {"Grid", "bVisible", 128},  {"Grid", "Type", 2},
    };
    // The default of -999 tells a missing key from a stored 0. The cast to int is needed because
    // the function returns an unsigned number, while OffsetY is -4.
    for (const auto& w : written)
        EXPECT_EQ(int(GetPrivateProfileInt(w.section, w.key, -999, app.m_strProfileName)), w.value) << w.key;

    // No frame rectangle and nothing stored: the fallback rectangle is written.
    frame.state.rcFrame = CRect();
    frame.state.nShowCmd = 1;
    app.m_rcWindow = CRect(-10, -10, 0, 0);
    ASSERT_TRUE(app.SaveSettings());
    // The fallback goes into the member as well as the file, so the app and its stored settings
    // agree after the save.
    EXPECT_EQ(app.m_rcWindow, CRect(100, 100, 750, 550));
    EXPECT_EQ(int(GetPrivateProfileInt("Window", "right", 0, app.m_strProfileName)), 750);
}

TEST_F(SettingsTest, RegistrySettingsRoundTrip)
{
    // No ini file is set up here, because the saves and loads in this test work on the registry
    // alone.
    qelApp app;
    app.m_bRememberFolders = TRUE;
    app.m_nAutoSaveInterval = 150000; // stored in whole minutes
    app.m_dwDIOLDMode = 1;
    app.m_dwDIPRINTMode = 0;
    app.m_bShowGuidance = FALSE;
    app.m_strSaveImageExt = "JPG";
    app.m_nSaveImageMode = 2;
    app.m_nSaveImageDpi = 350;
    app.m_bAddBlankFlag = TRUE;
    app.m_nAddBlankLen = 12;
    // Set to show that it is not kept: none of the four saves carries it over, and the second app
    // reads FALSE.
    app.m_bFitToPaper = TRUE;
    EXPECT_EQ(app.SaveEnvironmentSettings(), ERROR_SUCCESS);
    EXPECT_EQ(app.SaveOtherSettings(), ERROR_SUCCESS);
    EXPECT_EQ(app.SaveGuidanceFlag(), ERROR_SUCCESS);
    EXPECT_EQ(app.SaveSaveImageSettings(), ERROR_SUCCESS);

    // A second app starts without the values set above, so what it holds after the loads must come
    // from the registry.
    qelApp other;
    other.LoadEnvironmentSettings();
    other.LoadOtherSettings();
    other.LoadGuidanceFlag();
    other.LoadSaveImageSettings();
    EXPECT_TRUE(other.m_bRememberFolders);
    // 150000 ms is two and a half minutes. The half is dropped, so 2 is stored and comes back as
    // 120000.
    EXPECT_EQ(other.m_nAutoSaveInterval, 120000);
    EXPECT_EQ(other.m_dwDIOLDMode, 1u);
    EXPECT_FALSE(other.m_bShowGuidance);
    EXPECT_EQ(other.m_strSaveImageExt, CString("JPG"));
    EXPECT_EQ(other.m_nSaveImageMode, 2);
    EXPECT_EQ(other.m_nSaveImageDpi, 350);
    EXPECT_TRUE(other.m_bAddBlankFlag);
    EXPECT_EQ(other.m_nAddBlankLen, 12);
    EXPECT_FALSE(other.m_bFitToPaper);

    // The installation's values below HKEY_LOCAL_MACHINE.
    EXPECT_EQ(qelApp::ReadAnUseNet(), 0u);
    SeedDword(HKEY_LOCAL_MACHINE, "Environment", "AnUseNet", 2);
    SeedString(HKEY_LOCAL_MACHINE, "Directories", "InstallDir", "/opt/brinkelt");
    SeedString(HKEY_LOCAL_MACHINE, "VersionInfo", "CurrentVersion", "3.0.1");
    EXPECT_EQ(qelApp::ReadAnUseNet(), 2u);
    EXPECT_EQ(qelApp::ReadInstallDir(), CString("/opt/brinkelt"));
    EXPECT_EQ(qelApp::ReadCurrentVersion(), CString("3.0.1"));
}

TEST_F(SettingsTest, UnwritableRegistryWritesNothingAndSaysWhy)
{
    // The configuration folder cannot be made: a file stands in its way.
    ASSERT_TRUE(WriteFileAtomically(root.path() + "/config", "not a folder"));
    qelApp app;
    app.m_dwDIOLDMode = 1;
    EXPECT_NE(app.SaveOtherSettings(), ERROR_SUCCESS);
    // A value that is neither the one the save tried to store nor the default, so the 0 below
    // proves that loading really set the member.
    app.m_dwDIOLDMode = 7;
    app.LoadOtherSettings();
    EXPECT_EQ(app.m_dwDIOLDMode, 0u);
}

} // namespace
