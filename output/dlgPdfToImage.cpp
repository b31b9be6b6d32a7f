/*
 * Asks for the password of a protected PDF, and lets the user page through a document and save one
 * page as a PNG. Both dialogs work on the caller's CPdfDocumentFile: the first calls Open on it
 * with each password typed, the second draws its pages into one QImage that the preview frame
 * copies to the screen. On "open" the file is created first, the page is rendered into its
 * descriptor, and the path is published only when that succeeded. A failure removes the file and
 * leaves the dialog up for another try.
 */
#include "output/dlgPdfToImage.h"

#include "platform/gdi/FontSubstitution.h"
#include "platform/pdf/CPdfDocumentFile.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

const char* const kPdfRefusalUtf8 = "非対応の文書、もしくは権限がないため読み込みを実行できません。";
const char* const kPdfRefusalCaptionUtf8 = "ファイルを開く";

namespace {

constexpr int kPreviewSide = 330;
// The 330-pixel side less a one-pixel border at each edge: 330 - 2 = 328.
constexpr int kPreviewCopied = 328;
constexpr int kMinDpi = 96;
constexpr int kMaxDpi = 300;

// Empty means that no folder was set; OnOpen then uses GetTempPath().
CString& OutputFolderForTest()
{
    static CString folder;
    return folder;
}

QFont DialogFont()
{
    QFont font;
    font.setFamilies(FaceFamilies(QString::fromUtf8("ＭＳ Ｐゴシック")));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

// Returns the widget in its own type, so that creating, naming and placing it fit in one
// expression.
template <typename W>
W* Placed(W* w, int id, const char* utf8Name, int x, int y, int cx, int cy)
{
    NamedItem(w, id, utf8Name);
    w->setGeometry(x, y, cx, cy);
    return w;
}

// The preview as the dialog paints it: the memory bitmap copied inside
// its frame.
class PdfPreviewFrame : public QFrame {
public:
    PdfPreviewFrame(const QImage& bitmap, QWidget* parent) : QFrame(parent), m_bitmap(bitmap)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        // Drawn from (1, 1) so that the frame's line stays visible; the last two rows and columns
        // of the bitmap are not shown.
        painter.drawImage(QPoint(1, 1), m_bitmap, QRect(0, 0, kPreviewCopied, kPreviewCopied));
    }

private:
    // A reference, not a copy: ShowPage redraws the dialog's bitmap and only has to call update()
    // here. The bitmap must be alive whenever the frame paints.
    const QImage& m_bitmap;
};

} // namespace

// QDialog would click the default button on Enter and reject on Esc. Here Enter goes to the
// subclass and Esc is dropped, both accepted so that they travel no further up the parents.
void PdfDialogBase::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        OnEnterKey();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

dlgPdfPassWordCheck::dlgPdfPassWordCheck(CPdfDocumentFile* pdf, const CString& path, QWidget* parent)
    : PdfDialogBase(parent), m_pPdf(pdf), m_strPath(path)
{
    setWindowTitle(QStringLiteral("パスワード"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_PDF_PASSWORD));
    setFont(DialogFont());
    setFixedSize(550, 150);
    auto* icon = Placed(new QLabel(this), IDC_PDFPASS_ICON, "警告", 25, 20, 32, 32);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("この文書は保護されています。文書を開くパスワードを入力してください。"), this);
    Placed(text, IDC_PDFPASS_TEXT, "この文書は保護されています。文書を開くパスワードを入力してください。", 75, 20,
           400, 25);
    auto* label = Placed(new QLabel(QStringLiteral("パスワードを入力(&E) : "), this), IDC_PDFPASS_LABEL,
                         "パスワードを入力(&E) : ", 135, 50, 125, 25);
    m_pEdit = Placed(new QLineEdit(this), IDC_PDFPASS_EDIT, "パスワードを入力", 260, 45, 160, 22);
    m_pEdit->setEchoMode(QLineEdit::Password);
    // The buddy makes Alt+E in the label's text move the focus to the password field.
    label->setBuddy(m_pEdit);
    auto* ok = Placed(new QPushButton(QStringLiteral("OK"), this), IDC_PDFPASS_OK, "OK", 340, 80, 80, 25);
    auto* cancel =
        Placed(new QPushButton(QStringLiteral("キャンセル"), this), IDCANCEL, "キャンセル", 430, 80, 80, 25);
    // A focused push button with autoDefault clicks itself on Enter; without it the key passes on
    // to the dialog's keyPressEvent.
    for (QPushButton* b : {ok, cancel})
        b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_pEdit->setFocus();
}

void dlgPdfPassWordCheck::OnOK()
{
    m_strPassword = FromQString(m_pEdit->text());
    // A missing document counts as a failed open and so ends in the refusal below, not in another
    // round of typing.
    const int result = m_pPdf ? m_pPdf->Open(m_strPath, m_strPassword) : PDF_OPEN_FAILED;
    if (result == PDF_OPEN_OK) {
        accept();
        return;
    }
    if (result == PDF_OPEN_PASSWORD) {
        MessageBox(this, CStringFromUtf8("パスワードが正しくありません。再度入力してください。"),
                   CStringFromUtf8("PDFを読み込む"), MB_OK | MB_ICONINFORMATION);
        // With the wrong password selected, the next typing replaces it.
        m_pEdit->selectAll();
        m_pEdit->setFocus();
        return;
    }
    // The right password to a document that may not be copied or printed:
    // asking again cannot help, so say why and give up.
    MessageBox(this, CStringFromUtf8(kPdfRefusalUtf8), CStringFromUtf8(kPdfRefusalCaptionUtf8),
               MB_OK | MB_ICONEXCLAMATION);
    reject();
}

dlgPdfToImage::dlgPdfToImage(CPdfDocumentFile* pdf, QWidget* parent)
    : PdfDialogBase(parent), m_pPdf(pdf), m_preview(kPreviewSide, kPreviewSide, QImage::Format_RGB32)
{
    setWindowTitle(QStringLiteral("PDFを読み込む"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_PDF_TO_IMAGE));
    setFont(DialogFont());
    setFixedSize(365, 475);
    // Without a document the count is 0: ShowPage then stays on page 1 and both page buttons are
    // disabled.
    m_nPageCount = m_pPdf ? m_pPdf->GetPageCount() : 0;
    // A new QImage holds undefined pixels until it is filled.
    m_preview.fill(Qt::white);

    m_pPreviewFrame = Placed(new PdfPreviewFrame(m_preview, this), IDC_PDFIMG_PREVIEW, "プレビュー", 15, 15,
                             kPreviewSide, kPreviewSide);
    m_pPage = Placed(new QLineEdit(this), IDC_PDFIMG_PAGE, "ページ番号", 5, 351, 35, 20);
    const QString pages = QStringLiteral("/%1ページを選択").arg(m_nPageCount);
    auto* label = Placed(new QLabel(pages, this), IDC_PDFIMG_PAGE_LABEL, "", 41, 355, 110, 20);
    label->setAccessibleName(pages);
    m_pPrev = Placed(new QPushButton(QStringLiteral("＜　前ページ"), this), IDC_PDFIMG_PREV, "＜　前ページ", 150,
                     350, 95, 23);
    m_pNext = Placed(new QPushButton(QStringLiteral("次ページ　＞"), this), IDC_PDFIMG_NEXT, "次ページ　＞", 250,
                     350, 95, 23);

    // The resolution choice is kept but not shown: pages come at 300 dpi.
    auto* group = Placed(new QGroupBox(QStringLiteral("読み込みサイズ"), this), IDC_PDFIMG_GROUP, "読み込みサイズ",
                         15, 375, 330, 85);
    auto* print = Placed(new QRadioButton(QStringLiteral("印刷加工用( 標準 300 dpi )"), this), IDC_PDFIMG_DPI_PRINT,
                         "印刷加工用( 標準 300 dpi )", 30, 388, 200, 20);
    auto* web = Placed(new QRadioButton(QStringLiteral("Web用( 解像度小 96 dpi )"), this), IDC_PDFIMG_DPI_WEB,
                       "Web用( 解像度小 96 dpi )", 30, 411, 200, 20);
    auto* custom =
        Placed(new QRadioButton(QStringLiteral("任意"), this), IDC_PDFIMG_DPI_CUSTOM, "任意", 30, 433, 45, 20);
    m_pCustom = Placed(new QSpinBox(this), IDC_PDFIMG_DPI_EDIT, "任意の解像度", 75, 433, 50, 20);
    m_pCustom->setRange(kMinDpi, kMaxDpi);
    m_pCustom->setValue(m_nCustomDpi);
    auto* note = Placed(new QLabel(QStringLiteral("( 96 dpi ～ 300 dpi )"), this), IDC_PDFIMG_DPI_NOTE,
                        "( 96 dpi ～ 300 dpi )", 150, 437, 120, 20);
    // Matches the initial m_nResolutionChoice of 0. The connections below use clicked, which
    // setChecked does not emit.
    print->setChecked(true);
    m_pCustom->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{group, print, web, custom, m_pCustom, note})
        w->setVisible(false);
    connect(print, &QRadioButton::clicked, this, [this] { OnResolutionChoice(0); });
    connect(web, &QRadioButton::clicked, this, [this] { OnResolutionChoice(1); });
    connect(custom, &QRadioButton::clicked, this, [this] { OnResolutionChoice(2); });
    connect(m_pCustom, &QSpinBox::valueChanged, this, [this](int v) { m_nCustomDpi = v; });

    // These two buttons lie inside the rectangle of the hidden resolution group (y 375 to 460), so
    // showing the group means moving them.
    auto* open =
        Placed(new QPushButton(QStringLiteral("開く(&O)"), this), IDC_PDFIMG_OPEN, "開く(&O)", 170, 390, 85, 30);
    auto* cancel =
        Placed(new QPushButton(QStringLiteral("キャンセル"), this), IDCANCEL, "キャンセル", 265, 390, 85, 30);
    for (QPushButton* b : {m_pPrev, m_pNext, open, cancel})
        b->setAutoDefault(false);
    connect(m_pPrev, &QPushButton::clicked, this, [this] { OnPrevPage(); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNextPage(); });
    connect(open, &QPushButton::clicked, this, [this] { OnOpen(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because ShowPage uses the page field, both page buttons and the preview frame.
    ShowPage(1);
}

void dlgPdfToImage::ShowPage(int page)
{
    // In a 12-page document 40 becomes 12 and 0 becomes 1. The inner max keeps the upper bound at
    // 1 or more when there are no pages, as std::clamp needs a low bound not above the high one.
    m_nCurrentPage = std::clamp(page, 1, std::max(1, m_nPageCount));
    m_pPage->setText(QString::number(m_nCurrentPage));
    {
        // The inner block ends the painter before the frame is asked to draw the same image.
        QPainter painter(&m_preview);
        if (m_pPdf)
            m_pPdf->DrawPagePreview(m_nCurrentPage, painter, 0, 0, kPreviewSide, kPreviewSide);
        else
            painter.fillRect(m_preview.rect(), Qt::white);
    }
    UpdateButtons();
    m_pPreviewFrame->update();
}

void dlgPdfToImage::UpdateButtons()
{
    m_pPrev->setEnabled(m_nCurrentPage > 1);
    m_pNext->setEnabled(m_nCurrentPage < m_nPageCount);
}

void dlgPdfToImage::OnPrevPage()
{
    // Tested here too, since this public method can be called without the button, whose enabled
    // state is only a display of the same limit.
    if (m_nCurrentPage > 1)
        ShowPage(m_nCurrentPage - 1);
}

void dlgPdfToImage::OnNextPage()
{
    if (m_nCurrentPage < m_nPageCount)
        ShowPage(m_nCurrentPage + 1);
}

void dlgPdfToImage::OnEnterKey()
{
    // What is not a number counts as 0, and so as page 1.
    ShowPage(m_pPage->text().trimmed().toInt());
}

void dlgPdfToImage::OnResolutionChoice(int choice)
{
    m_nResolutionChoice = choice;
    m_pCustom->setEnabled(choice == 2);
}

void dlgPdfToImage::SetOutputFolderForTest(const CString& folder)
{
    OutputFolderForTest() = folder;
}

// Tries names until one can be created exclusively, so the check for an existing file and its
// creation are one step. For the folder "/tmp/x/" at 14:05:09 and the random number 1234 the name
// is "/tmp/x/_Brinkelt_temp_PDFImage1405091234.png". The caller owns the descriptor and must close
// it.
CString CreatePdfImageFile(const CString& folder, int& fd)
{
    // Set before the first return, so that the caller can test fd on every path.
    fd = -1;
    if (folder.IsEmpty())
        return CString();
    char stamp[16] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%H%M%S", &local);
    // A name taken already is never written over: another random number.
    for (int attempt = 0; attempt < 100; ++attempt) {
        CString path;
        path.Format("%s_Brinkelt_temp_PDFImage%s%d.png", folder.GetString(), stamp,
                    int(QRandomGenerator::global()->bounded(32768)));
        // O_EXCL makes the call fail on a name that exists, a link included; O_CLOEXEC keeps the
        // descriptor out of programs started by this process.
        fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return path;
        // Only a taken name is worth another number; a missing folder or a full disk would fail
        // the same way a hundred times.
        if (errno != EEXIST)
            break;
    }
    return CString();
}

void dlgPdfToImage::OnOpen()
{
    m_nCustomDpi = m_pCustom->value();
    // Choice 0 gives 300, 1 gives 96, and 2 takes the value of the spin box.
    m_nDpi = m_nResolutionChoice == 0 ? 300 : m_nResolutionChoice == 1 ? 96 : m_nCustomDpi;
    if (m_nDpi < kMinDpi || m_nDpi > kMaxDpi) {
        MessageBox(this, CStringFromUtf8("読み込みサイズは96dpi～300dpiの整数値を入力してください。"),
                   CStringFromUtf8("読み込みサイズ"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const CString folder = OutputFolderForTest().IsEmpty() ? GetTempPath() : OutputFolderForTest();
    int fd = -1;
    const CString path = CreatePdfImageFile(folder, fd);
    // Starts as a failure, so that a missing file or document takes the same error path as a
    // failed rendering.
    int result = PDF_PNG_NOT_WRITTEN;
    if (fd >= 0 && m_pPdf) {
        // Rendered through the descriptor and not the name, so the page lands in the very file
        // created above.
        result = m_pPdf->MakePngPageToFile(m_nCurrentPage, fd, m_nDpi);
    }
    // Closed on success and on failure alike, before the file is removed or its path handed on.
    if (fd >= 0)
        ::close(fd);
    if (result != 0) {
        // The picture editor would only fail on it later: say so here and
        // let the user try again or cancel.
        if (!path.IsEmpty())
            ::unlink(NativePath(path).c_str());
        const char* message = result == PDF_PNG_TOO_LARGE
                                  ? "ページが大きすぎるため画像にできませんでした（1億3421万画素まで）。\n読み込みサイズを小さくしてください。"
                                  : "ページを画像にできませんでした。\n一時フォルダに書き込めるか確かめてください。";
        MessageBox(this, CStringFromUtf8(message), CStringFromUtf8("PDFを読み込む"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Set only after success, so GetResultPath never names a file that was removed.
    m_strResultPath = path;
    accept();
}
