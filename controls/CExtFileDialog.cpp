/*
 * Adds a thumbnail area to a Qt file dialog. MakeCall turns the Windows-style arguments into a
 * FileDialogCall, and DoModal runs it with a hook that receives the Qt dialog before use. Attach
 * builds the area and connects the dialog's signals to the On... handlers, which keep m_strFolder
 * and m_nFilterIndex current; the file tests and RebuildThumbnails read both, so a handler must
 * store the new value first. Whether the preview is on outlives the single dialog in g_bPreview.
 */
#include "controls/CExtFileDialog.h"

#include "controls/COwnerDrawListBox.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Shared by all dialogs while the program runs: OnInitDone reads it and OnDestroy writes it back.
bool g_bPreview = true;
// The list of the open dialog of each mode.
COwnerDrawListBox* g_pModeList[2] = {nullptr, nullptr};

// The next '|' at or after p that is not the trail byte of a double-byte character.
const char* FindBar(const char* p)
{
    // In Shift-JIS the second byte of a character can be 0x7C, the code of '|', as in 0x83 0x7C.
    // Such pairs are skipped whole. A lead byte right before the end counts as a single byte, so
    // the loop cannot step over the terminator.
    for (; *p; ++p) {
        if (IsDBCSLeadByte(BYTE(*p)) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '|')
            return p;
    }
    return nullptr;
}

FileDialogCall MakeCall(BOOL open, const char* defaultExtension, const char* fileName, DWORD flags,
                        const char* filter, QWidget* parent, const char* initialFolder)
{
    FileDialogCall call;
    call.owner = parent;
    call.open = open != FALSE;
    call.title = "画像ファイルを開く"_sj;
    call.folder = initialFolder ? initialFolder : "";
    call.fileName = fileName ? fileName : "";
    call.defaultExtension = defaultExtension ? defaultExtension : "";
    // These flags are added to whatever the caller passes.
    call.flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                 OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // Reads pairs of name and patterns, each closed by a bar. "BMP|*.bmp|TIFF|*.tif;*.tiff||"
    // gives two pairs; the last bar then has no patterns after it and ends the loop. A final pair
    // without its closing bar is not taken.
    for (const char* p = filter; p && *p;) {
        const char* bar = FindBar(p);
        if (!bar)
            break;
        const char* patterns = bar + 1;
        const char* end = FindBar(patterns);
        if (!end)
            break;
        call.filters.emplace_back(CString(std::string(p, bar)), CString(std::string(patterns, end)));
        p = end + 1;
    }
    return call;
}

// The folder without a trailing separator (the root stays itself).
CString WithoutTrailingSeparator(const CString& folder)
{
    // "/data/scans/" becomes "/data/scans"; the size test keeps "/" from becoming empty.
    std::string s(folder.GetString(), size_t(folder.GetLength()));
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return CString(s);
}

} // namespace

CViewFileDialog::CViewFileDialog(const FileDialogCall& call) : m_pCall(std::make_unique<FileDialogCall>(call)) {}

CViewFileDialog::~CViewFileDialog() = default;

const FileDialogCall& CViewFileDialog::GetOFN() const
{
    return *m_pCall;
}

FileDialogCall& CViewFileDialog::GetOFN()
{
    return *m_pCall;
}

int CViewFileDialog::DoModal()
{
    // The caller's sizing flag is always taken out here.
    m_pCall->flags &= ~OFN_ENABLESIZING;
    // The hook captures this object, which therefore has to live as long as the call can run it.
    m_pCall->prepare = [this](QFileDialog& explorer) { OnPrepare(explorer); };
    return ShowFileDialog(*m_pCall, m_strPath) ? IDOK : IDCANCEL;
}

// Any mode but 1 counts as 0, which keeps m_nMode a valid index into g_pModeList. The filter is
// also kept as the raw string, because MatchesFilter counts its bars itself.
CExtFileDialog::CExtFileDialog(BOOL open, const char* defaultExtension, const char* fileName, DWORD flags,
                               const char* filter, QWidget* parent, const char* initialFolder, int mode)
    : CViewFileDialog(MakeCall(open, defaultExtension, fileName, flags, filter, parent, initialFolder)),
      m_strFilter(filter ? filter : ""), m_nMode(mode == 1 ? 1 : 0)
{
}

CExtFileDialog::~CExtFileDialog()
{
    // Cleared only while the slot still holds this dialog's list; a later dialog of the same mode
    // may have entered its own.
    if (g_pModeList[m_nMode] == m_pList)
        g_pModeList[m_nMode] = nullptr;
    // The area's handlers call back here; it goes with this dialog.
    delete m_pTemplate.data();
}

bool CExtFileDialog::GetPreviewFlag()
{
    return g_bPreview;
}

void CExtFileDialog::SetPreviewFlag(bool on)
{
    g_bPreview = on;
}

// Tells whether an extension of up to four characters belongs to the filter with this index,
// counted from 1. An index below 1, a null filter or too few bars gives FALSE.
BOOL CExtFileDialog::MatchesFilter(int index, const char* filter, const CString& extension)
{
    if (!filter || index < 1)
        return FALSE;
    const char* p = filter;
    // The patterns of filter n stand behind 2n - 1 bars: one bar for the first filter, three for
    // the second.
    for (int i = 0; i < 2 * index - 1; ++i) {
        p = FindBar(p);
        if (!p)
            return FALSE;
        ++p;
    }
    const char* end = FindBar(p);
    char pattern[100];
    // Works on a copy because the semicolons are overwritten below; it takes at most 99 bytes.
    const size_t n = std::min<size_t>(end ? size_t(end - p) : std::strlen(p), sizeof(pattern) - 1);
    std::memcpy(pattern, p, n);
    pattern[n] = 0;
    for (char* part = pattern; part;) {
        char* semi = std::strchr(part, ';');
        if (semi)
            *semi = 0;
        // Only the last four characters of a pattern count: "*.bmp" is compared as ".bmp" and
        // "*.tiff" as "tiff". Callers pass the last four characters of the file name, so
        // "scan.tiff" matches the second in any letter case.
        const size_t len = std::strlen(part);
        if (extension.CompareNoCase(part + (len > 4 ? len - 4 : 0)) == 0)
            return TRUE;
        part = semi ? semi + 1 : nullptr;
    }
    return FALSE;
}

// Inserts each name at its place in an order that ignores letter case. Of names equal in that
// order, the later one goes in front.
void CExtFileDialog::SortNames(std::vector<CString>& names)
{
    std::vector<CString> sorted;
    sorted.reserve(names.size());
    for (const CString& name : names) {
        auto at = std::lower_bound(sorted.begin(), sorted.end(), name,
                                   [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
        sorted.insert(at, name);
    }
    names = std::move(sorted);
}

// Appends to names without clearing it and returns how many were added. The order is that of the
// directory; RebuildThumbnails sorts afterwards.
int CExtFileDialog::CollectMatchingFiles(const CString& folder, std::vector<CString>& names) const
{
    const QStringList entries =
        QDir(ToQString(folder)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    const int before = int(names.size());
    for (const QString& entry : entries) {
        const CString name = FromQString(entry);
        if (MatchesFilter(m_nFilterIndex, m_strFilter.GetString(), name.Right(4)))
            names.push_back(name);
    }
    return int(names.size()) - before;
}

// Stops at the first match, as it only decides whether the preview box is enabled.
BOOL CExtFileDialog::FolderHasMatchingFile() const
{
    const QStringList entries =
        QDir(ToQString(m_strFolder)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries)
        if (MatchesFilter(m_nFilterIndex, m_strFilter.GetString(), FromQString(entry).Right(4)))
            return TRUE;
    return FALSE;
}

// Builds the area as a child of the Qt dialog. The connections use m_pTemplate as their context,
// so they end when the area is deleted, and no handler is called through them after that.
void CExtFileDialog::Attach(QFileDialog* explorer)
{
    m_pExplorer = explorer;
    m_pTemplate = new QWidget(explorer);
    m_pTemplate->setObjectName(QStringLiteral("template1018"));
    SetDlgCtrlID(m_pTemplate, IDD);
    m_pPreview = new QCheckBox(QString::fromUtf8("プレビュー表示"), m_pTemplate);
    m_pPreview->setAccessibleName(m_pPreview->text());
    SetDlgCtrlID(m_pPreview, IDC_PREVIEW);
    m_pProgress = new QProgressBar(m_pTemplate);
    m_pProgress->setAccessibleName(QString::fromUtf8("進行状況"));
    m_pProgress->setTextVisible(false);
    SetDlgCtrlID(m_pProgress, IDC_PROGRESS);
    m_pList = new COwnerDrawListBox(m_pTemplate);
    m_pList->setAccessibleName(QString::fromUtf8("サムネイル"));
    SetDlgCtrlID(m_pList, IDC_THUMBNAILS);
    // Two rows of four cells.
    const int frame = 2 * m_pList->frameWidth();
    m_pList->setFixedHeight(2 * kThumbRowHeight + frame);
    // Leaves room for the scroll bar, so that all columns still fit beside it.
    m_pList->setMinimumWidth(kThumbColumns * kThumbColumnStep + 2 + frame +
                             m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto* column = new QVBoxLayout(m_pTemplate);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    // The box keeps its own width when the bar beside it is hidden.
    m_pPreview->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_pPreview);
    row->addWidget(m_pProgress, 1);
    column->addLayout(row);
    column->addWidget(m_pList);
    // Takes a new last row across all columns. Under any other layout the area is not placed by
    // the dialog's layout.
    if (auto* grid = qobject_cast<QGridLayout*>(explorer->layout()))
        grid->addWidget(m_pTemplate, grid->rowCount(), 0, 1, grid->columnCount());
    m_pWatcher = new QFileSystemWatcher(m_pTemplate);

    // A folder typed into the name box is entered without directoryEntered;
    // the dialog's model reports every folder it moves to.
    const auto entered = [this](const QString& folder) {
        const CString now = FromQString(QDir(folder).absolutePath());
        // Both signals below can report the same move; the second finds the folder already stored
        // and is dropped. This relies on m_strFolder holding an absolute path in the same form.
        if (now != m_strFolder)
            OnFolderChange(now);
    };
    QObject::connect(explorer, &QFileDialog::directoryEntered, m_pTemplate, entered);
    if (auto* model = explorer->findChild<QFileSystemModel*>())
        QObject::connect(model, &QFileSystemModel::rootPathChanged, m_pTemplate, entered);
    QObject::connect(explorer, &QFileDialog::filterSelected, m_pTemplate, [this](const QString& filter) {
        // The list counts from 0 and the filter index from 1. A filter not found gives 0, which
        // OnTypeChange raises to 1.
        OnTypeChange(int(m_pExplorer->nameFilters().indexOf(filter)) + 1);
    });
    QObject::connect(explorer, &QFileDialog::currentChanged, m_pTemplate,
                     [this](const QString& path) { OnFileNameChange(FromQString(QFileInfo(path).fileName())); });
    QObject::connect(explorer, &QDialog::finished, m_pTemplate, [this] { OnDestroy(); });
    QObject::connect(m_pPreview, &QCheckBox::clicked, m_pTemplate, [this] { OnPreviewClicked(); });
    QObject::connect(m_pWatcher, &QFileSystemWatcher::directoryChanged, m_pTemplate,
                     [this] { OnFolderContentsChanged(); });

    // Folder and filter index are stored before OnInitDialog, whose test for matching files reads
    // them.
    m_strFolder = FromQString(explorer->directory().absolutePath());
    const int selected = int(explorer->nameFilters().indexOf(explorer->selectedNameFilter()));
    m_nFilterIndex = m_nLastFilter = selected >= 0 ? selected + 1 : 1;
    // OnInitDialog measures the area before OnInitDone may hide it. The folder change afterwards
    // is called directly, since the handler above would ignore a folder that is already stored.
    OnInitDialog();
    OnInitDone();
    // The dialog reports its first folder as it opens.
    OnFolderChange(m_strFolder);
}

void CExtFileDialog::OnInitDialog()
{
    g_pModeList[m_nMode] = m_pList;
    m_pList->SetExplorer(m_pExplorer);
    // The amount by which ShowPreviewArea makes the dialog taller or shorter.
    m_nPreviewHeight = m_pList->height() + 10;
    // A range of 0 to 0 would make Qt show a busy animation; RebuildThumbnails avoids it for an
    // empty folder in the same way.
    m_pProgress->setRange(0, 1);
    m_pProgress->setValue(0);
    m_pProgress->hide();
    m_pPreview->setEnabled(FolderHasMatchingFile());
}

void CExtFileDialog::OnInitDone()
{
    if (!g_bPreview) {
        // setChecked does not emit clicked, so OnPreviewClicked does not run and the area is
        // switched here.
        m_pPreview->setChecked(false);
        ShowPreviewArea(false);
    } else {
        m_pPreview->setChecked(true);
        m_pProgress->show();
    }
}

void CExtFileDialog::ShowPreviewArea(bool show)
{
    // Stops when the area is already as wanted; otherwise the height would be added or taken off
    // twice. isHidden also gives the right answer before the dialog is on screen, when isVisible
    // is still false.
    if (m_pList->isHidden() == !show)
        return;
    m_pList->setVisible(show);
    m_pProgress->setVisible(show);
    QFileDialog* explorer = m_pExplorer;
    if (!explorer)
        return;
    // The layout has to take in the changed visibility first, so that the resize below works with
    // current size limits.
    if (explorer->layout())
        explorer->layout()->activate();
    // With a preview height of 250, a dialog 600 high shrinks to 350 and grows back to 600.
    const int dh = show ? m_nPreviewHeight : -m_nPreviewHeight;
    const QSize size(explorer->width(), explorer->height() + dh);
    // A dialog of fixed size stays fixed at its new height.
    if (explorer->minimumSize() == explorer->maximumSize())
        explorer->setFixedSize(size);
    else if (explorer->isVisible())
        explorer->resize(size);
}

void CExtFileDialog::OnPreviewClicked()
{
    if (!m_pPreview->isChecked()) {
        // The list is emptied as well as hidden, so OnFileNameChange finds no items to select in.
        m_pList->ResetContent();
        m_pList->SetScrollInfoFor(0);
        ShowPreviewArea(false);
        m_pPreview->setFocus();
        return;
    }
    // Shown before the rebuild, so that the progress bar is there while the pictures load.
    ShowPreviewArea(true);
    RebuildThumbnails();
    m_pList->setFocus();
}

void CExtFileDialog::WatchFolder()
{
    if (!m_pWatcher)
        return;
    // The old folder goes first, so only the current one is watched. An empty or missing folder
    // leaves the watcher without any.
    if (!m_pWatcher->directories().isEmpty())
        m_pWatcher->removePaths(m_pWatcher->directories());
    if (!m_strFolder.IsEmpty() && QFileInfo(ToQString(m_strFolder)).isDir())
        m_pWatcher->addPath(ToQString(m_strFolder));
}

// A box that is disabled here can stay checked; the rebuild then leaves the list empty until a
// folder with matching files is entered.
void CExtFileDialog::OnFolderChange(const CString& folder)
{
    m_strFolder = folder;
    WatchFolder();
    m_pPreview->setEnabled(FolderHasMatchingFile());
    if (m_pPreview->isChecked())
        RebuildThumbnails();
}

void CExtFileDialog::OnTypeChange(int filterIndex)
{
    m_nFilterIndex = std::max(1, filterIndex);
    m_pPreview->setEnabled(FolderHasMatchingFile());
    if (m_pPreview->isChecked() && m_nFilterIndex != m_nLastFilter) {
        m_nLastFilter = m_nFilterIndex;
        RebuildThumbnails();
    }
}

void CExtFileDialog::OnFileNameChange(const CString& name)
{
    if (name.IsEmpty() || !m_pPreview->isChecked() || m_pList->GetItemCount() == 0)
        return;
    m_pList->ScrollToAndSelect(m_pList->FindItem(name));
}

// Files that come or go in an existing folder change nothing here; the list shows them at its next
// rebuild.
void CExtFileDialog::OnFolderContentsChanged()
{
    // A folder that went away shows nothing rather than pictures it no longer holds.
    if (QFileInfo(ToQString(m_strFolder)).isDir())
        return;
    m_pList->ResetContent();
    m_pList->SetScrollInfoFor(0);
    m_pPreview->setEnabled(false);
}

// Fills the list anew from m_strFolder and the current filter. The list gets its folder first
// because the thumbnails are added by bare file name, and the scroll range is set for the final
// count before the first one is added.
void CExtFileDialog::RebuildThumbnails()
{
    CWaitCursor wait;
    m_pList->ResetContent();
    m_pList->SetFolder(WithoutTrailingSeparator(m_strFolder));
    std::vector<CString> names;
    CollectMatchingFiles(m_strFolder, names);
    SortNames(names);
    const int count = int(names.size());
    m_pList->SetScrollInfoFor(count);
    m_pProgress->setRange(0, std::max(1, count));
    for (int i = 0; i < count; ++i) {
        m_pProgress->setValue(i + 1);
        m_pList->AddThumbnail(names[size_t(i)].GetString());
    }
    // The rebuilt list has lost its selection, so the name in the dialog's edit field is looked up
    // again. The field is found by Qt's own object name; without it nothing is selected.
    if (m_pExplorer)
        if (auto* edit = m_pExplorer->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            OnFileNameChange(FromQString(QFileInfo(edit->text()).fileName()));
    m_pProgress->setValue(0);
    ++m_nRebuilds;
}

// Runs when the dialog finishes, accepted or cancelled, so the next dialog opens with the same
// preview setting.
void CExtFileDialog::OnDestroy()
{
    g_bPreview = m_pPreview->isChecked();
}
