// The floor-plan palette of the palette bar: the plan list, the plans'
// pictures as tiles, the plan information, and the plans made, edited,
// copied, deleted, sorted, exported and imported. The floor-plan program is
// an outside program; the palette starts it and waits for it.

#include "app/qelSymbolToolBar.h"

#include "app/qelApp.h"
#include "app/qelInputVorlanNameDlg.h"
#include "app/qelOutputSettingsDialogs.h"
#include "app/qelSettingsRegistry.h"
#include "controls/CCommonFileDlg.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/qelQVTObject.h"
#include "drawing/view/kvoView.h"
#include "library/qelFloorPlanArchive.h"
#include "library/qelOrderFile.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Process.h"
#include "platform/system/Profile.h"
#include "platform/system/Registry.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelDialogBars.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace {

// Each plan is a folder under the floor-plan root, and the combo shows the folder names, so the
// commands on an existing plan start from the selected name and build their paths from it. The
// palette and the outside program exchange window placement and the path of a new plan through
// values under the MainFrm registry key; the path is blanked once taken. Since the palette
// remembers an index and not a name, a command that changes the folders reloads the list first,
// looks its plan up by name and then reloads to show it. m_bOnlyDefault stops edit, copy, delete
// and export while the sample is the sole plan.
constexpr int kKindFloorPlans = 1023;
constexpr int kIdExport = 1270;
constexpr int kIdImport = 1271;
constexpr int kIdDelete = 1076;
constexpr int kIdEdit = 1077;
constexpr int kIdCopyEdit = 1565;
constexpr int kIdSort = 1582;
constexpr int kIdInfo = 1566;
constexpr int kIdEmptyCombo = 694;
constexpr const char* kDefaultPlan = "_DEFAULT_";

CString MainFrmKey() { return CString(kProductKey) + "\\MainFrm"; }

QWidget* MainWindow()
{
    // The cast changes the pointer's type but adjusts nothing, so it relies on the main window's
    // pointer already being a QWidget address. NULL without an application; LaunchFloorPlanEditor
    // then falls back to the bar's own window.
    const qelApp* app = AfxGetApp();
    return app ? reinterpret_cast<QWidget*>(app->GetMainWnd()) : nullptr;
}

// The name of a path's file without folder and extension.
CString BaseName(const CString& path)
{
    std::string p = path.GetString();
    for (char& c : p)
        if (c == '\\')
            c = '/';
    const size_t slash = p.find_last_of('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    // The last dot alone ends the name: "plans/House.v2.rpz" gives "House.v2". A name without a
    // dot is kept whole.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return CString(name.c_str());
}

// ok tells a value that is present but empty from one that could not be read, since both return an
// empty string. A value of another type than REG_SZ counts as not read.
CString ReadStringValue(HKEY key, const char* name, bool* ok = nullptr)
{
    char buffer[1024] = {};
    // One byte less than the zero-filled buffer is offered, so the text ends in a zero even when
    // the stored value has none. A value longer than 1023 bytes makes the query fail and reads as
    // missing.
    DWORD type = 0, size = sizeof buffer - 1;
    const bool read = RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS
                      && type == REG_SZ;
    if (ok)
        *ok = read;
    return read ? CString(buffer) : CString();
}

void WriteStringValue(HKEY key, const char* name, const CString& value)
{
    // The + 1 stores the terminating zero with the text. An empty value is therefore still
    // written, as one byte, and this is how "path" is blanked without being deleted.
    RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()), DWORD(value.GetLength() + 1));
}

void WriteDwordValue(HKEY key, const char* name, DWORD value)
{
    RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// value changes only on a successful read of a DWORD, so callers fill it beforehand with what
// should hold when the entry is missing.
void ReadDwordValue(HKEY key, const char* name, DWORD& value)
{
    DWORD type = 0, read = 0, size = sizeof read;
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(&read), &size) == ERROR_SUCCESS && type == REG_DWORD)
        value = read;
}

// The folder the user chooses under a title; empty when cancelled.
CString BrowseForFolder(QWidget* owner, const CString& initialFolder, const CString& title)
{
    FileDialogCall call;
    call.owner = owner;
    call.title = title;
    call.folder = initialFolder;
    call.flags = OFN_ENABLESIZING;
    call.prepare = [](QFileDialog& dialog) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    };
    CString chosen;
    if (!ShowFileDialog(call, chosen))
        return CString();
    // The result is checked again on disk: a name that does not exist or that belongs to a file
    // comes back empty, which callers treat like a cancel.
    const DWORD attributes = GetFileAttributes(chosen);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? chosen : CString();
}

} // namespace

std::vector<CString> ListFloorPlanNames(const CString& root, int selectSort, int sortType, BOOL* onlyDefault)
{
    struct Plan {
        CString name;
        std::time_t time;
    };
    std::vector<Plan> plans;
    const std::string folder = NativePath(root);
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
                continue;
            struct stat st;
            // The lookup is relative to the open directory, so no path has to be joined. Flag 0
            // follows symbolic links, so a link to a folder counts as a plan; plain files and
            // entries that cannot be read are passed over.
            if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode))
                continue;
            plans.push_back({PathFromNative(e->d_name), st.st_mtime});
        }
        closedir(dir);
    }
    // Taken from the unfiltered list, before the sample is dropped below. With just "_DEFAULT_" it
    // is TRUE and the sample is listed; with "_DEFAULT_" and "A" it is FALSE and the result is
    // "A". An empty or unreadable root gives FALSE and no names.
    const BOOL only = plans.size() == 1 && plans[0].name == kDefaultPlan;
    if (onlyDefault)
        *onlyDefault = only;
    // Folder times can be equal, and the stable sort leaves such plans in the order they were
    // read. Any selectSort other than 1 sorts by name.
    if (selectSort == 1)
        std::stable_sort(plans.begin(), plans.end(), [](const Plan& a, const Plan& b) { return a.time > b.time; });
    else
        std::sort(plans.begin(), plans.end(), [](const Plan& a, const Plan& b) { return CompareCp932(a.name, b.name) < 0; });
    // Reversing after the sort serves both keys: names run backwards, and times run from the
    // oldest to the newest.
    if (sortType == 1)
        std::reverse(plans.begin(), plans.end());
    std::vector<CString> names;
    for (const Plan& p : plans)
        if (only || p.name != kDefaultPlan)
            names.push_back(p.name);
    return names;
}

namespace {

// The same words for every way of opening the floor-plan program.
void TellEditorNotStarted(QWidget* owner)
{
    MessageBox(owner, "間取り作成画面の起動に失敗しました"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
}

} // namespace

CString FloorPlanProgramPath()
{
    const CString install = qelApp::ReadInstallDir();
    return install.IsEmpty() ? CString() : JoinPath(install, "Vorlan/Program/fvorlan");
}

// --- controls ---------------------------------------------------------------------------------

void qelSymbolToolBar::CreateFloorPlanControls()
{
    struct Button {
        int id;
        const char* text;
        void (qelSymbolToolBar::*handler)();
    };
    static const Button kButtons[] = {
        {kIdExport, "出力", &qelSymbolToolBar::OnExportFloorPlan},
        {kIdImport, "読込", &qelSymbolToolBar::OnImportFloorPlan},
        {kIdDelete, "削除", &qelSymbolToolBar::OnDeleteFloorPlan},
        {kIdEdit, "この間取り図を編集", &qelSymbolToolBar::OnEditFloorPlan},
        {kIdCopyEdit, "間取り図を\nコピーして編集", &qelSymbolToolBar::OnCopyAndEditFloorPlan},
        {kIdSort, "並び順", &qelSymbolToolBar::OnSortFloorPlans},
    };
    for (const Button& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        SetDlgCtrlID(button, b.id);
        // The line break serves the button's layout and is taken out of the name that assistive
        // tools read.
        button->setAccessibleName(QString::fromUtf8(b.text).replace('\n', QString()));
        KeepButtonTextWhole(button);
        // One bar serves all palettes, so these controls start hidden and are shown when their
        // palette needs them.
        button->hide();
        // The member pointer is copied so that the lambda holds its own value and not a reference
        // to the loop's variable. With this as the connection's context, Qt drops the connection
        // when the bar goes.
        const auto handler = b.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    }
    auto* info = new QPlainTextEdit(this);
    SetDlgCtrlID(info, kIdInfo);
    info->setReadOnly(true);
    info->setAccessibleName(QString::fromUtf8("間取り図の情報"));
    info->hide();
    m_pEmptyCombo = new QComboBox(this);
    SetDlgCtrlID(m_pEmptyCombo, kIdEmptyCombo);
    m_pEmptyCombo->setAccessibleName(QString::fromUtf8("物件"));
    m_pEmptyCombo->setEnabled(false);
    m_pEmptyCombo->hide();
}

void qelSymbolToolBar::UpdateFloorPlanButtons()
{
    const bool plans = m_nPaletteKind == kKindFloorPlans;
    // Import and sort are left out and stay usable while the sample is the sole plan; import is
    // one of the ways to get a first real one.
    for (int id : {kIdExport, kIdDelete, kIdEdit, kIdCopyEdit})
        if (QWidget* w = GetDlgItem(this, id))
            w->setEnabled(!m_bOnlyDefault);
    if (!m_pEmptyCombo)
        return;
    if (plans && m_bOnlyDefault) {
        // The place is copied at this moment and does not follow the real combo later, so this has
        // to run again after the combo is moved.
        m_pEmptyCombo->setGeometry(m_pCombo->geometry());
        m_pEmptyCombo->show();
        m_pCombo->hide();
    } else {
        m_pEmptyCombo->hide();
    }
}

void qelSymbolToolBar::ShowPlanInformation(const CString& folder)
{
    auto* info = qobject_cast<QPlainTextEdit*>(GetDlgItem(this, kIdInfo));
    if (!info)
        return;
    const CString ini = JoinPath(folder, "vorlan.ini");
    // A missing file or entry gives an empty text, so a plan without information clears what the
    // previous plan left in the box. Each value is cut to 511 characters.
    const CString by = GetPrivateProfileString("Data", "PreparedBy", "", ini).Left(511);
    const CString address = GetPrivateProfileString("Data", "HousingAddress", "", ini).Left(511);
    info->setPlainText(ToQString(by + "\r\n" + address).replace("\r\n", "\n"));
}

CString qelSymbolToolBar::SelectedPlanName() const
{
    // Without a combo or a selection the name is empty, which the commands take as nothing to do.
    const int selected = m_pCombo ? m_pCombo->currentIndex() : -1;
    return selected < 0 ? CString() : FromQString(m_pCombo->itemText(selected));
}

CString qelSymbolToolBar::PlanFolder(const CString& name) const
{
    // The root is asked for by kind and not taken from m_strRootFolder, so the path is right
    // whichever palette the bar shows.
    return JoinPath(PaletteRootFolder(kKindFloorPlans), name);
}

BOOL qelSymbolToolBar::RememberPlan(const CString& name)
{
    // The index belongs to the list now in the combo, so a plan just made or copied is found only
    // after ReloadPalette. The comparison is exact and respects case. Nothing moves on the screen
    // here; the remembered index takes effect at the next reload.
    const int index = m_pCombo->findText(ToQString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return FALSE;
    SetRememberedPaletteIndex(kKindFloorPlans, index);
    return TRUE;
}

void qelSymbolToolBar::TakeHandedOverPlan()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, MainFrmKey(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        const CString path = ReadStringValue(key, "path");
        if (!path.IsEmpty()) {
            const CString name = BaseName(path);
            // Blanked at once, so one handed-over plan is selected and shared a single time, even
            // if it turns out not to be listed.
            WriteStringValue(key, "path", CString());
            RememberPlan(name);
            // The share request is cleared only together with a path, so it stays pending until
            // the program has handed a plan over.
            if (qelApp* app = AfxGetApp(); app && app->m_bShareNextFloorPlan) {
                app->NimbrelSaveFile(name, 1);
                app->m_bShareNextFloorPlan = FALSE;
            }
        }
        RegCloseKey(key);
    }
    // The cast gives NULL when no services are registered or when they are of another kind, and
    // the view's request is then skipped.
    if (auto* services = dynamic_cast<qelFloorPlanServices*>(GetPaletteServices())) {
        const CString pending = services->GetPendingFloorPlanCategory();
        if (!pending.IsEmpty()) {
            // This runs after the registry's plan, so the view's choice wins when both are listed.
            // The request is dropped either way, so it cannot come back at a later load.
            RememberPlan(pending);
            services->SetPendingFloorPlanCategory(CString());
        }
    }
}

// --- tiles ------------------------------------------------------------------------------------

BOOL qelSymbolToolBar::LoadFloorPlanObject(const char* path, qelQVTObject** out, kvoDocument* document)
{
    if (!path || !*path || !out)
        return FALSE;
    kvoView* view = ActiveView();
    auto* plan = new qelQVTObject(nullptr, view ? view->GetViewport() : nullptr,
                                  document ? document->GetImagePool() : nullptr, 0x311);
    // On failure the half-loaded object is deleted here and *out is left as it was; on success the
    // object is the caller's to place or delete.
    if (!plan->LoadFile(path, view ? view->GetViewport() : nullptr, document ? document->GetImagePool() : nullptr,
                        0x311)) {
        delete plan;
        return FALSE;
    }
    *out = plan;
    plan->Recalc();
    return TRUE;
}

BOOL qelSymbolToolBar::LoadFloorPlans(const char* folder)
{
    if (!folder || !m_pPreview)
        return FALSE;
    // The old tiles go before the document is exchanged, because their pictures live in the pool
    // of the document they were loaded with.
    m_pPreview->RemoveAllItems();
    kvoDocument* document = nullptr;
    if (qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr)
        document = host->GetDocument();
    m_pPreview->SetDocument(document);
    const std::string native = NativePath(CString(folder));
    DIR* dir = opendir(native.c_str());
    // A folder that cannot be opened leaves an empty palette and still returns TRUE; FALSE is kept
    // for a missing argument or preview.
    if (!dir)
        return TRUE;
    std::vector<CString> names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // The length test refuses a file called just ".qvt", whose tile would have no name. Case
        // does not matter: "1F.QVT" is taken as well.
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".qvt") == 0)
            names.push_back(PathFromNative(name));
    }
    closedir(dir);
    // The directory's own order is arbitrary here: the floors come in name
    // order, as the plan list and the order files sort.
    SortCp932(names);
    for (const CString& name : names) {
        const CString path = JoinPath(CString(folder), name);
        qelQVTObject* plan = nullptr;
        // The first damaged picture ends the loop: tiles added before it stay, the notice is set
        // and the files after it are not tried. The result is still TRUE.
        if (!LoadFloorPlanObject(path, &plan, document)) {
            m_pPreview->SetNoticeText(
                "間取りの画像データが壊れているため表示できません。\n下の[編集]ボタンから間取り編集を開きデータを復旧してください。"_sj);
            break;
        }
        // The four characters of the extension are dropped for the label, so "1F.qvt" is shown as
        // "1F".
        m_pPreview->AddItem(plan, name.Left(name.GetLength() - 4));
    }
    return TRUE;
}

// --- the floor-plan program -------------------------------------------------------------------

BOOL qelSymbolToolBar::LaunchFloorPlanEditor(BOOL bNew, CString& workFile)
{
    // Without the main frame (a bar of its own) the bar's window stands in.
    QWidget* main = MainWindow() ? MainWindow() : window();
    if (!main)
        return FALSE;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, MainFrmKey(), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        MessageBox(this, "レジストリの更新に失敗しました。\nレジストリへの書き込み権限があるか確認してください。"_sj,
                   AfxGetAppTitle(), MB_OK);
        return FALSE;
    }
    const QRect frame = main->frameGeometry();
    // A window on a screen to the left or above has negative coordinates. They survive as unsigned
    // values and are turned back by int() below: -8 is stored as 4294967288 and read as -8.
    DWORD maximized = main->isMaximized() ? 1 : 0, cx = DWORD(frame.width()), cy = DWORD(frame.height()),
          x = DWORD(frame.x()), y = DWORD(frame.y());
    WriteDwordValue(key, "maximized", maximized);
    WriteDwordValue(key, "cx", cx);
    WriteDwordValue(key, "cy", cy);
    WriteDwordValue(key, "x", x);
    WriteDwordValue(key, "y", y);
    // A path left from an earlier run would otherwise be taken for the new plan after the program
    // ends.
    if (bNew)
        WriteStringValue(key, "path", CString());
    RegCloseKey(key);

    const CString program = FloorPlanProgramPath();
    if (program.IsEmpty())
        return FALSE;
    // A new plan starts the program without arguments; an existing one is passed after "-e".
    std::vector<CString> args;
    if (!bNew)
        args = {"-e", workFile};
    ChildProcess process;
    if (!process.Start(program, args, CString()))
        return FALSE;
    // The window is hidden only once the program has started, so the failures above return with it
    // still visible and enabled.
    main->setEnabled(false);
    main->hide();
    // The program shares the settings: nothing of ours runs until it ends.
    while (process.Wait(200) == WAIT_TIMEOUT) {
    }

    // The program may have stored a new placement. Entries it did not leave keep the values
    // written before the start, so the window returns to where it was.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, MainFrmKey(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        ReadDwordValue(key, "maximized", maximized);
        ReadDwordValue(key, "cx", cx);
        ReadDwordValue(key, "cy", cy);
        ReadDwordValue(key, "x", x);
        ReadDwordValue(key, "y", y);
        RegCloseKey(key);
    } else {
        key = nullptr;
    }
    qelApp* app = AfxGetApp();
    if (app) {
        // The program may have changed the shared settings while it ran, so the copies in memory
        // are read again before the palette is reloaded.
        app->LoadFolderSettings();
        app->LoadEnvironmentSettings();
    }
    // An edited plan's file is known from the start, so it counts as handed over whether or not
    // anything was saved. A new plan counts only when the program left its path, so closing
    // without saving changes no selection.
    bool handedOver = !bNew;
    if (bNew && RegOpenKeyEx(HKEY_CURRENT_USER, MainFrmKey(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        bool ok = false;
        const CString path = ReadStringValue(key, "path", &ok);
        if (ok && !path.IsEmpty()) {
            workFile = path;
            // Blanked here so that TakeHandedOverPlan does not take the same plan a second time.
            WriteStringValue(key, "path", CString());
            handedOver = true;
        }
        RegCloseKey(key);
    }
    // The plan saved, new or edited, is shown afresh (its pictures may have
    // been rewritten), selected and shared.
    if (handedOver) {
        const CString name = BaseName(workFile);
        // The first reload puts a new plan into the combo, where the search below can find its
        // index; the second one shows the tiles of that index.
        ReloadPalette(kKindFloorPlans);
        SetRememberedPaletteIndex(kKindFloorPlans, m_pCombo->findText(ToQString(name), Qt::MatchExactly | Qt::MatchCaseSensitive));
        ReloadPalette(kKindFloorPlans);
        if (app) {
            app->NimbrelSaveFile(name, 1);
            app->RequestNimbrelUpdate();
        }
    }
    if (maximized) {
        main->showMaximized();
    } else {
        // The maximized state is cleared before the geometry is set, so that the size applies to
        // the normal window.
        main->setWindowState(main->windowState() & ~Qt::WindowMaximized);
        main->setGeometry(int(x), int(y), int(cx), int(cy));
        main->show();
    }
    main->setEnabled(true);
    // TRUE means that the program was started and has ended, not that a plan was saved.
    return TRUE;
}

void qelSymbolToolBar::OnStartFloorPlanEditor()
{
    CString workFile;
    if (!LaunchFloorPlanEditor(TRUE, workFile))
        TellEditorNotStarted(this);
}

void qelSymbolToolBar::OnEditFloorPlan()
{
    const CString name = SelectedPlanName();
    if (name.IsEmpty() || m_bOnlyDefault)
        return;
    // A plan's main file carries the folder's name: the plan "House" is House/House.rpz. Whatever
    // renames or copies a plan has to keep the two equal.
    CString workFile = JoinPath(PlanFolder(name), name + ".rpz");
    if (!LaunchFloorPlanEditor(FALSE, workFile))
        TellEditorNotStarted(this);
}

void qelSymbolToolBar::OnCopyAndEditFloorPlan()
{
    const CString name = SelectedPlanName();
    if (name.IsEmpty() || m_bOnlyDefault)
        return;
    qelInputVorlanNameDlg dialog(MainWindow());
    dialog.SetNameList(m_pCombo);
    if (dialog.DoModal() != IDOK)
        return;
    const CString newName = dialog.m_strName;
    CString upper = newName;
    upper.MakeUpper();
    const CString target = PlanFolder(newName);
    // The upper-case copy catches "nul" in any spelling. CreateDirectory also fails when the
    // folder exists, so a copy never goes into another plan, and the deletions below remove only a
    // folder made here.
    if (upper == "NUL" || !CreateDirectory(target)) {
        MessageBox(this, "物件名に使用できない文字が含まれています。\r\n別の物件名を付けてください。"_sj, AfxGetAppTitle(),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A copy that failed would be edited as an empty plan: it is taken back.
    if (!FloorPlanArchive::CopyFolderContents(PlanFolder(name), target)) {
        FloorPlanArchive::DeleteFolderTree(target);
        MessageBox(this, "間取り図をコピーできませんでした。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
        ReloadPalette(kKindFloorPlans);
        return;
    }
    const CString copied = JoinPath(target, name + ".rpz");
    // The copied file still has the source's name. Copying "A" to "B" gives B/A.rpz, renamed here
    // to B/B.rpz, which is the path opened below and by OnEditFloorPlan.
    if (GetFileAttributes(copied) != INVALID_FILE_ATTRIBUTES)
        std::rename(NativePath(copied).c_str(), NativePath(JoinPath(target, newName + ".rpz")).c_str());
    // The new plan has to be in the combo before RememberPlan can find it, and the second reload
    // then shows it.
    ReloadPalette(kKindFloorPlans);
    RememberPlan(newName);
    ReloadPalette(kKindFloorPlans);
    CString workFile = JoinPath(target, newName + ".rpz");
    if (LaunchFloorPlanEditor(FALSE, workFile))
        return;
    // The copy was made only to be edited: unedited it goes again, and the
    // palette shows the plan it came from.
    FloorPlanArchive::DeleteFolderTree(target);
    ReloadPalette(kKindFloorPlans);
    RememberPlan(name);
    ReloadPalette(kKindFloorPlans);
    TellEditorNotStarted(this);
}

void qelSymbolToolBar::OnDeleteFloorPlan()
{
    const CString name = SelectedPlanName();
    if (name.IsEmpty() || m_bOnlyDefault)
        return;
    CString ask;
    ask.Format("間取り図「%s」を削除します。\n(共有している場合は他のユーザのデータも削除されます)\nよろしいですか?"_sj,
               name.GetString());
    if (MessageBox(this, ask, AfxGetAppTitle(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    m_pCombo->setUpdatesEnabled(false);
    // Must come before the deletion: ReleaseTiles still writes the order file of the shown plan,
    // and it lets go of the pictures loaded from its folder.
    ReleaseTiles();
    const CString folder = PlanFolder(name);
    FloorPlanArchive::DeleteFolderTree(folder);
    // Success is judged by whether the folder is still there, so a partly deleted plan counts as
    // not deleted and is not withdrawn from the group.
    const bool gone = GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES;
    ReloadPalette(kKindFloorPlans);
    const int remembered = GetRememberedPaletteIndex(kKindFloorPlans);
    // The selection steps back to the plan before: index 3 becomes 2. At 0 it stays, and the plan
    // that moved up to the top is shown.
    if (remembered > 0)
        SetRememberedPaletteIndex(kKindFloorPlans, remembered - 1);
    SwitchPalette();
    m_pCombo->setUpdatesEnabled(true);
    // Only a plan that is gone here may go for the group too.
    if (!gone) {
        MessageBox(this, "間取り図を削除できませんでした。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
        return;
    }
    if (qelApp* app = AfxGetApp())
        app->NimbrelDeleteFile(name, 1);
}

void qelSymbolToolBar::OnSortFloorPlans()
{
    CSelectSortDlg dialog(MainWindow());
    // The order is applied while the list is being read, so a new choice shows only after a
    // reload.
    if (dialog.DoModal() == IDOK)
        ReloadPalette(kKindFloorPlans);
}

void qelSymbolToolBar::RefreshFloorPlans()
{
    // The combo is used below without a check, so the controls must exist; and a change of plans
    // must not pull the user out of another palette.
    if (m_nPaletteKind != kKindFloorPlans || !m_bControlsCreated)
        return;
    m_pCombo->setUpdatesEnabled(false);
    ReloadPalette(kKindFloorPlans);
    SwitchPalette();
    ReloadPalette(kKindFloorPlans);
    m_pCombo->setUpdatesEnabled(true);
}

// --- archives ---------------------------------------------------------------------------------

void qelSymbolToolBar::OnExportFloorPlan()
{
    const CString name = SelectedPlanName();
    if (name.IsEmpty() || m_bOnlyDefault)
        return;
    qelApp* app = AfxGetApp();
    const CString start = app ? app->m_strVorlanExportFolder : CString();
    const CString folder = BrowseForFolder(MainWindow(), start, "間取り保存"_sj);
    if (folder.IsEmpty())
        return;
    const CString archive = JoinPath(folder, name + ".fqvt");
    // The question comes before the archive is written, so a refusal leaves the existing file
    // untouched.
    if (GetFileAttributes(archive) != INVALID_FILE_ATTRIBUTES
        && MessageBox(this, "既にファイルが存在します。上書きしますか？"_sj, AfxGetAppTitle(), MB_YESNO | MB_ICONQUESTION)
               != IDYES)
        return;
    using FloorPlanArchive::ExportResult;
    ExportResult result;
    {
        // The inner block ends the wait cursor before any result message is shown.
        CWaitCursor wait;
        result = FloorPlanArchive::ExportFloorPlanArchive(archive, PlanFolder(name));
    }
    switch (result) {
    case ExportResult::Ok: MessageBox(this, "間取り図が出力されました。"_sj, AfxGetAppTitle(), MB_OK); break;
    case ExportResult::EmptyFolder:
        MessageBox(this, "間取りファイルが不正です。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
        break;
    case ExportResult::CannotRead:
        MessageBox(this, "ファイルが読み込みできません。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
        break;
    case ExportResult::CannotCreate:
        MessageBox(this, "ファイルが作成できません。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
        break;
    case ExportResult::PackFailed: MessageBox(this, "間取り図の出力に失敗しました。"_sj, AfxGetAppTitle(), MB_OK); break;
    }
    // The folder is remembered whatever the result was; only the cancelled paths above leave the
    // earlier one in place.
    if (app)
        app->SetVorlanExportFolder(folder, TRUE);
}

void qelSymbolToolBar::OnImportFloorPlan()
{
    qelApp* app = AfxGetApp();
    CString path, title;
    std::string converted = CStringFromUtf8("間取り図ファイル(*.FQVT)").GetString();
    // The filter is pairs of text and pattern, each ended by a zero, with one more zero closing
    // the list. The length 9 is given because a plain literal would stop at its first zero; it
    // counts all three zeros and the six characters of the pattern.
    converted += std::string("\0*.FQVT\0\0", 9);
    if (CCommonFileDlg::Open(MainWindow(), path, title, "間取り図ファイルを開く"_sj, converted.c_str(),
                             app ? app->m_strVorlanImportFolder.GetString() : "", 260)
        != 0)
        return;
    CString planName = BaseName(path);
    CString folder = PlanFolder(planName);
    const int n = FloorPlanArchive::GetUniqueFolderNumber(folder);
    // From 2 upwards the number becomes part of the name: "House" with n = 2 is imported as
    // "House(2)". Name and folder get the same suffix, because the plan is later found by its
    // folder's name.
    if (n >= 2) {
        CString suffix;
        suffix.Format("(%d)", n);
        planName += suffix;
        folder += suffix;
    }
    using FloorPlanArchive::ImportResult;
    ImportResult result;
    {
        CWaitCursor wait;
        result = FloorPlanArchive::ImportFloorPlanArchive(path, folder, planName);
    }
    if (result != ImportResult::Ok) {
        // These results first tell their own cause, and the general message follows for every
        // failure; other failures get the general one alone.
        if (result == ImportResult::CannotCreate)
            MessageBox(this, "ファイルが作成できません。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
        else if (result == ImportResult::TooLarge)
            MessageBox(this, "間取り図ファイルの中身が大きすぎます。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
        else if (result == ImportResult::NoSpace)
            MessageBox(this, "ディスクの空き容量が足りません。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
        MessageBox(this, "正常に取り込めませんでした。"_sj, AfxGetAppTitle(), MB_OK | MB_ICONSTOP);
        // Whatever was already unpacked is removed, so that no half plan turns up in the list.
        FloorPlanArchive::DeleteFolderTree(folder);
        return;
    }
    if (app) {
        std::string p = path.GetString();
        const size_t slash = p.find_last_of('/');
        // The file's folder becomes the next starting folder: "/data/in/House.fqvt" gives
        // "/data/in", and a path without a slash gives an empty one. The temporary string behind
        // c_str() lives until the call has returned.
        app->SetVorlanImportFolder(slash == std::string::npos ? "" : p.substr(0, slash).c_str(), TRUE);
        // The final name is shared, with its suffix if it got one, so that it matches the folder
        // on disk.
        app->NimbrelSaveFile(planName, 1);
    }
    m_pCombo->setUpdatesEnabled(false);
    ReloadPalette(kKindFloorPlans);
    SwitchPalette();
    // By now the list holds the imported plan, so its index can be found; the reload after it
    // brings up its tiles.
    RememberPlan(planName);
    ReloadPalette(kKindFloorPlans);
    m_pCombo->setUpdatesEnabled(true);
}
