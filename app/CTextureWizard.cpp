/*
 * Gets one picture file, scanned with scanimage or chosen by the user, and leaves its path in
 * m_strResult. The constructor's flag decides which pages exist, and DisplayWizard and accept
 * branch on the same flag. DisplayWizard fills the scanner list before the wizard appears, accept
 * does the final scan or checks the file, and the return value is 1 only when a path is there.
 * Scans are temporary files that the destructor deletes, so the caller must be done with a scanned
 * picture before the wizard goes.
 */
#include "app/CTextureWizard.h"

#include "app/qelApp.h"
#include "app/qelLog.h"
#include "app/qelView.h"
#include "controls/CCommonFileDlg.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Process.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "resources/HelpIds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace {

const char* const kNoScanProgram =
    "スキャナを使うためのプログラム(scanimage)が見つかりません。\nsane-utilsをインストールしてください。";
const char* const kListFailed = "スキャナの一覧を取得できませんでした。";
const char* const kNoScanner = "スキャナやカメラが見つかりません。\n接続と電源を確かめてください。";
const char* const kScanFailed = "スキャナから画像を読み取れませんでした。";
const char* const kNoFile = "画像ファイルを指定してください。";

// Listing probes every bus; a scan of a whole page at a high resolution
// takes minutes on slow scanners.
constexpr DWORD kListTime = 60000;
constexpr DWORD kScanTime = 600000;
// The lowest entry of the resolution list as well, so a preview costs as little scanning as the
// wizard offers.
constexpr int kPreviewDpi = 75;
constexpr int kPreviewSize = 320;
constexpr int kPathBuffer = 512;

// The owner is a parameter because DisplayWizard reports failures before the wizard is visible and
// passes its parent instead.
void Tell(QWidget* owner, const CString& text)
{
    MessageBoxCall call;
    call.owner = owner;
    call.text = text;
    call.caption = AfxGetAppTitle();
    call.type = MB_OK | MB_ICONEXCLAMATION;
    ShowMessageBox(call);
}

// Returns the pointer with its own type, so creating, naming and storing a control fit in one
// statement.
template <class W>
W* WithId(W* w, int id, const char* name)
{
    SetDlgCtrlID(w, id);
    w->setAccessibleName(QString::fromUtf8(name));
    return w;
}

// The first line of what the scanning program said, for the message.
CString FirstLine(const std::string& text)
{
    // Without a line break find gives npos, and substr then takes the whole text; empty text stays
    // empty.
    const size_t end = text.find('\n');
    return CStringFromUtf8(text.substr(0, end)).Trim();
}

} // namespace

CTextureWizard::CTextureWizard(BOOL scanner) : m_bScanner(scanner)
{
    SetDlgCtrlID(this, int(IDD_PICTURE_WIZARD));
    setWindowTitle(scanner ? QStringLiteral("スキャナやカメラ") : QStringLiteral("画像加工ウィザード"));
    setAccessibleName(windowTitle());
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    const struct {
        WizardButton which;
        const char* text;
    } texts[] = {
        {BackButton, "< 戻る"}, {NextButton, "次へ >"}, {FinishButton, "完了"}, {CancelButton, "キャンセル"},
    };
    for (const auto& t : texts) {
        setButtonText(t.which, QString::fromUtf8(t.text));
        button(t.which)->setAccessibleName(QString::fromUtf8(t.text));
    }
    // Only the controls of the chosen pages are created, so code for one mode must not touch those
    // of the other.
    if (scanner) {
        addPage(MakeScannerPage());
        addPage(MakeScanPage());
    } else {
        addPage(MakeFilePage());
    }
}

// Covers previews and the final scan alike. A file picked by the user is never in this list, since
// NewTempPicture alone adds to it.
CTextureWizard::~CTextureWizard()
{
    for (const CString& f : m_madeFiles)
        DeleteFile(f);
}

// The list stays empty here; DisplayWizard fills it once the scanners are known.
QWizardPage* CTextureWizard::MakeScannerPage()
{
    auto* page = new QWizardPage;
    page->setTitle(QStringLiteral("スキャナの選択"));
    page->setSubTitle(QStringLiteral("画像を読み取るスキャナやカメラを選んでください。"));
    auto* box = new QVBoxLayout(page);
    m_list = WithId(new QListWidget(page), IDC_WIZARD_SCANNERS, "スキャナ");
    box->addWidget(m_list);
    return page;
}

QWizardPage* CTextureWizard::MakeScanPage()
{
    auto* page = new QWizardPage;
    page->setTitle(QStringLiteral("読み取り"));
    page->setSubTitle(QStringLiteral("原稿を置いて「完了」を押すと、画像を読み取ってページに貼り付けます。"));
    auto* box = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("解像度"), page);
    label->setAccessibleName(label->text());
    row->addWidget(label);
    m_resolution = WithId(new QComboBox(page), IDC_WIZARD_RESOLUTION, "解像度");
    // The plain number is stored with each entry, so accept reads 300 and need not take "300 dpi"
    // apart.
    for (int dpi : {75, 150, 300, 600})
        m_resolution->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    // Index 2 is 300 dpi; a change to the list above moves this choice.
    m_resolution->setCurrentIndex(2);
    row->addWidget(m_resolution);
    auto* preview = WithId(new QPushButton(QStringLiteral("プレビュー"), page), IDC_WIZARD_PREVIEW_BUTTON, "プレビュー");
    connect(preview, &QPushButton::clicked, this, &CTextureWizard::OnPreview);
    row->addWidget(preview);
    row->addStretch();
    box->addLayout(row);
    m_preview = WithId(new QLabel(page), IDC_WIZARD_PREVIEW, "プレビュー画像");
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    box->addWidget(m_preview, 0, Qt::AlignHCenter);
    m_status = WithId(new QLabel(page), IDC_WIZARD_STATUS, "");
    box->addWidget(m_status);
    return page;
}

QWizardPage* CTextureWizard::MakeFilePage()
{
    auto* page = new QWizardPage;
    page->setTitle(QStringLiteral("画像ファイルの選択"));
    page->setSubTitle(QStringLiteral("カメラのフォルダなどから画像ファイルを選んでください。"));
    auto* box = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    m_file = WithId(new QLineEdit(page), IDC_WIZARD_FILE, "画像ファイル");
    row->addWidget(m_file);
    auto* browse = WithId(new QPushButton(QStringLiteral("参照..."), page), IDC_WIZARD_BROWSE, "参照...");
    connect(browse, &QPushButton::clicked, this, &CTextureWizard::OnBrowse);
    row->addWidget(browse);
    box->addLayout(row);
    m_preview = WithId(new QLabel(page), IDC_WIZARD_PREVIEW, "プレビュー画像");
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    box->addWidget(m_preview, 0, Qt::AlignHCenter);
    // textChanged also reports the setText in OnBrowse, so a picked file and a typed path both
    // lead to a preview. Half-typed paths fail to load and merely clear the picture.
    connect(m_file, &QLineEdit::textChanged, this, [this](const QString& path) { ShowPreview(path); });
    return page;
}

// Searches the directories of PATH; the result is empty when the program is not found.
CString CTextureWizard::FindScanProgram()
{
    return FromQString(QStandardPaths::findExecutable(QStringLiteral("scanimage")));
}

// Turns the output of "scanimage -L" into names and descriptions. The sample line below gives the
// name "epson2:libusb:001:004" and the description "Epson PID flatbed scanner". Lines of another
// form are skipped, so notices among the devices do no harm.
std::vector<CTextureWizard::ScannerDevice> CTextureWizard::ParseDeviceList(const std::string& text)
{
    // device `epson2:libusb:001:004' is a Epson PID flatbed scanner
    std::vector<ScannerDevice> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line break runs to the end of the text; start then lies past the
        // end and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        static const std::string head = "device `";
        static const std::string middle = "' is a ";
        if (line.compare(0, head.size(), head) != 0)
            continue;
        // The last separator counts, so a name that holds the same words stays whole. The test
        // against the head's length keeps the subtraction below from wrapping around.
        const size_t split = line.rfind(middle);
        if (split == std::string::npos || split < head.size())
            continue;
        ScannerDevice d;
        d.name = CStringFromUtf8(line.substr(head.size(), split - head.size()));
        std::string description = line.substr(split + middle.size());
        // Removes the carriage return of CR LF line ends, and trailing spaces.
        while (!description.empty() && (description.back() == '\r' || description.back() == ' '))
            description.pop_back();
        d.description = CStringFromUtf8(description);
        if (!d.name.IsEmpty())
            out.push_back(d);
    }
    return out;
}

// Returns 1 with a picture in m_strResult and 0 otherwise. Failures before the wizard opens have
// already been reported to the user by then.
int CTextureWizard::DisplayWizard(QWidget* parent)
{
    // A plain setParent would reset the window flags and embed the wizard in its parent as a child
    // widget; Qt::Dialog keeps it a window of its own.
    setParent(parent, windowFlags() | Qt::Dialog);
    if (m_bScanner) {
        m_strProgram = FindScanProgram();
        if (m_strProgram.IsEmpty()) {
            Tell(parent, CStringFromUtf8(kNoScanProgram));
            return 0;
        }
        ProgramRun run;
        {
            // The inner block ends the wait cursor before a message box can appear.
            CWaitCursor wait;
            run = RunProgram(m_strProgram, {"-L"}, CString(), kListTime);
        }
        if (!run.finished || run.exitCode != 0) {
            WriteLog(CString("scanimage -L: ") + FirstLine(run.errors));
            Tell(parent, CStringFromUtf8(kListFailed));
            return 0;
        }
        // Row n of the list stands for m_devices[n]. Scan relies on this, so the list must be
        // neither sorted nor filtered on its own.
        m_devices = ParseDeviceList(run.output);
        if (m_devices.empty()) {
            Tell(parent, CStringFromUtf8(kNoScanner));
            return 0;
        }
        for (const ScannerDevice& d : m_devices) {
            auto* item = new QListWidgetItem(ToQString(d.description) + QStringLiteral(" (") + ToQString(d.name) + u')');
            m_list->addItem(item);
        }
        // Preselects the first scanner, so that going straight to the next page still leaves Scan
        // a valid row.
        m_list->setCurrentRow(0);
    }
    if (qelView::RunDialog(this) != IDOK || m_strResult.IsEmpty())
        return 0;
    return 1;
}

// Opening the file replaces the XXXXXX by a free name and creates the file empty. Automatic
// removal is off because it would delete the file on return, before the scanner writes to it;
// m_madeFiles takes over that duty. An empty path means that nothing was created.
CString CTextureWizard::NewTempPicture()
{
    QTemporaryFile file(ToQString(GetTempPath()) + QStringLiteral("scanXXXXXX.png"));
    file.setAutoRemove(false);
    if (!file.open())
        return CString();
    const CString path = FromQString(file.fileName());
    m_madeFiles.push_back(path);
    return path;
}

// Returns the path of a new picture, or an empty string after telling the user why. Each call has
// its own file, so a later scan does not overwrite an earlier one.
CString CTextureWizard::Scan(int dpi)
{
    const int row = m_list ? m_list->currentRow() : -1;
    if (row < 0 || size_t(row) >= m_devices.size()) {
        Tell(this, CStringFromUtf8(kNoScanner));
        return CString();
    }
    const CString path = NewTempPicture();
    if (path.IsEmpty()) {
        Tell(this, CStringFromUtf8(kScanFailed));
        return CString();
    }
    // The device's name travels as one argument of its own, whatever it holds.
    const std::vector<CString> args{"--device-name=" + m_devices[size_t(row)].name, "--format=png",
                                    CString("--resolution=") + CString(std::to_string(dpi).c_str())};
    ProgramRun run;
    {
        CWaitCursor wait;
        m_status->setText(QStringLiteral("読み取っています..."));
        // The wizard is disabled for the length of the run so that a second click cannot start
        // another scan, and the status text is cleared again whatever the outcome.
        setEnabled(false);
        // The arguments name no output file, so scanimage sends the picture to its standard
        // output; path is passed along to receive it.
        run = RunProgram(m_strProgram, args, path, kScanTime);
        setEnabled(true);
        m_status->clear();
    }
    std::string bytes;
    // NewTempPicture has already created the file, so its existence proves nothing; it must also
    // hold data.
    const bool empty = !ReadWholeFile(path, bytes) || bytes.empty();
    if (!run.finished || run.exitCode != 0 || empty) {
        CString text = CStringFromUtf8(kScanFailed);
        const CString said = FirstLine(run.errors);
        WriteLog(CString("scanimage: ") + said);
        // The first line of the program's own error is added below the general text when there is
        // one.
        if (!said.IsEmpty())
            text += "\n" + said;
        Tell(this, text);
        return CString();
    }
    return path;
}

void CTextureWizard::ShowPreview(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in camera pictures, so that they appear upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_preview->clear();
        return;
    }
    // The picture is fitted into 316 by 316, 4 less than the label each way, which leaves room for
    // the frame. One of 600 by 800 becomes 237 by 316; smaller ones are enlarged.
    m_preview->setPixmap(QPixmap::fromImage(
        image.scaled(m_preview->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// This scan is for looking at only; accept scans again at the chosen resolution.
void CTextureWizard::OnPreview()
{
    const CString path = Scan(kPreviewDpi);
    if (!path.IsEmpty())
        ShowPreview(ToQString(path));
}

void CTextureWizard::OnBrowse()
{
    CString folder;
    if (const qelApp* app = AfxGetApp())
        folder = app->m_strMyPictures;
    // The filter is a label and its patterns, each closed by a NUL, with one more NUL at the end.
    // The NULs are appended singly because a literal turned into a string would stop at the first.
    // Being static, it is built once and its c_str() stays valid during the call.
    static const std::string filter = [] {
        std::string f = CStringFromUtf8("画像ファイル(*.JPG;*.JPEG;*.PNG;*.BMP;*.TIF)").GetString();
        f += '\0';
        f += "*.JPG;*.JPEG;*.PNG;*.BMP;*.TIF";
        f += '\0';
        f += '\0';
        return f;
    }();
    CString path, title;
    // Zero means that a file was chosen; otherwise the field keeps its text.
    if (CCommonFileDlg::Open(this, path, title, CStringFromUtf8("画像ファイルを開く"), filter.c_str(), folder,
                             kPathBuffer) == 0)
        m_file->setText(ToQString(path));
}

// The finish button does the real work here. Returning before QWizard::accept keeps the wizard
// open, so the user can try again after a failed scan or a wrong path.
void CTextureWizard::accept()
{
    if (m_bScanner) {
        const int dpi = m_resolution->currentData().toInt();
        // An entry without a usable number reads as 0 and falls back to 300.
        const CString path = Scan(dpi > 0 ? dpi : 300);
        if (path.IsEmpty())
            return;
        m_strResult = path;
    } else {
        const CString path = FromQString(m_file->text().trimmed());
        // The failure value has all its bits set and would pass for a folder, so it is tested
        // first. A missing file and a folder get the same message.
        if (path.IsEmpty() || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES ||
            (GetFileAttributes(path) & FILE_ATTRIBUTE_DIRECTORY)) {
            Tell(this, CStringFromUtf8(kNoFile));
            return;
        }
        m_strResult = path;
    }
    QWizard::accept();
}
