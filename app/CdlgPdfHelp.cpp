/*
 * Shows one of two picture guides a page at a time. The constructor finds the guide root, builds
 * the widgets and reads both page lists before choosing guide 0. After that every change of view
 * ends in ShowPage, which updates the page number, label and buttons, then hands that page's file
 * to the scroll area. The active guide number indexes the folders, the page lists and the tabs
 * alike. Starting outside programs is separate from this state and reports failure in a message
 * box.
 */
#include "app/CdlgPdfHelp.h"

#include "app/qelApp.h"
#include "platform/system/FileSystem.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kScrollStep = 50;
const char* const kGuideFolders[2] = {"EditHelp", "NoEditHelp"};

// A tab-like text that switches the guide when clicked.
class GuideTab : public QLabel {
public:
    GuideTab(const char* utf8, std::function<void()> clicked, QWidget* parent)
        : QLabel(QString::fromUtf8(utf8), parent), m_clicked(std::move(clicked))
    {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setMargin(4);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_clicked();
    }

private:
    std::function<void()> m_clicked;
};

// Takes the application's folder, else the running program's path up to its last slash:
// "/opt/x/prog" gives "/opt/x". ReverseFind answers -1 for a path without a slash, which max turns
// into an empty folder.
CString ProgramFolder()
{
    const qelApp* app = AfxGetApp();
    CString folder = app ? app->m_strAppFolder : CString();
    if (folder.IsEmpty()) {
        const CString program = GetModuleFileName();
        folder = program.Left(std::max(0, program.ReverseFind('/')));
    }
    return folder;
}

} // namespace

std::vector<CString> ReadGuideList(const CString& folder)
{
    std::vector<CString> files;
    QFile list(QString::fromStdString(NativePath(folder + "/info.txt")));
    if (!list.open(QIODevice::ReadOnly))
        return files;
    // "a.png\r\nb.png\r\n" splits into "a.png\r", "b.png\r" and an empty piece, which leaves two
    // files. That they exist is not checked, so a missing picture still counts as a page and shows
    // blank. Without info.txt the guide has no pages.
    for (const QByteArray& raw : list.readAll().split('\n')) {
        QByteArray line = raw;
        if (line.endsWith('\r'))
            line.chop(1);
        // A name, never a way out of the guide's folder.
        if (line.isEmpty() || line.contains('/'))
            continue;
        files.push_back(folder + "/" + CString(line.constData()));
    }
    return files;
}

CdlgInfoImage::CdlgInfoImage(QWidget* parent) : QScrollArea(parent)
{
    SetDlgCtrlID(this, int(IDD_INFO_IMAGE));
    setAccessibleName(QStringLiteral("説明の画像"));
    setBackgroundRole(QPalette::Base);
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    m_pPicture = new QLabel;
    m_pPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(m_pPicture);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(kScrollStep);
        bar->setPageStep(kScrollStep);
    }
}

bool CdlgInfoImage::LoadPicture(const CString& path)
{
    const QImage picture = path.IsEmpty() ? QImage() : QImage(QString::fromStdString(NativePath(path)));
    m_pPicture->setPixmap(QPixmap::fromImage(picture));
    // With widgetResizable off the label must be sized here, and the scroll ranges follow this
    // size. A null picture shrinks it to nothing, so no scroll range of the last page is left.
    m_pPicture->resize(picture.isNull() ? QSize(0, 0) : picture.size());
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    return !picture.isNull();
}

void CdlgInfoImage::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    // A wheel notch is 120 units: -240 gives -2 notches and moves the view 100 pixels down.
    // Smaller turns divide to 0 and do not scroll. The event is accepted in each case so that it
    // does not travel on to the dialog.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0 && bar->maximum() > 0)
        bar->setValue(bar->value() - notches * kScrollStep);
    event->accept();
}

CdlgPdfHelp::CdlgPdfHelp(QWidget* parent, const CString& guideRoot) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("PDF図面の貼り付け方法"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_PDF_HELP));
    m_strRoot = guideRoot.IsEmpty() ? ProgramFolder() + "/PdfHelp" : guideRoot;
    if (m_strRoot.Right(1) == "/")
        m_strRoot = m_strRoot.Left(m_strRoot.GetLength() - 1);

    auto* layout = new QVBoxLayout(this);
    auto* intro = NamedItem(
        new QLabel(QStringLiteral("PDF図面の一部をブリンケルトデザイナー3のチラシ作成画面に貼り付ける手順をご案内します。"), this),
        IDC_PDFHELP_TEXT, "PDF図面の一部をブリンケルトデザイナー3のチラシ作成画面に貼り付ける手順をご案内します。");
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* tabs = new QHBoxLayout;
    m_pTabs[0] = NamedItem(new GuideTab("そのまま貼り付け", [this] { SelectGuide(0); }, this), IDC_PDFHELP_TAB_PLAIN,
                           "そのまま貼り付け");
    m_pTabs[1] = NamedItem(new GuideTab("単色で貼り付け", [this] { SelectGuide(1); }, this), IDC_PDFHELP_TAB_MONO,
                           "単色で貼り付け");
    tabs->addWidget(m_pTabs[0], 0, Qt::AlignBottom);
    tabs->addWidget(m_pTabs[1], 0, Qt::AlignBottom);
    tabs->addStretch();
    layout->addLayout(tabs);
    m_pViewer = new CdlgInfoImage(this);
    m_pViewer->setMinimumSize(560, 380);
    layout->addWidget(m_pViewer, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [this](int id, const char* utf8) {
        auto* b = NamedItem(new QPushButton(QString::fromUtf8(utf8), this), id, utf8);
        b->setAutoDefault(false);
        return b;
    };
    m_pBack = button(IDC_PDFHELP_BACK, "< 戻る(&B)");
    m_pPageLabel = NamedItem(new QLabel(this), IDC_PDFHELP_PAGE, "ページ");
    m_pNext = button(IDC_PDFHELP_NEXT, "次へ(&N)>");
    auto* reader = button(IDC_PDFHELP_READER, "PDFビューアを開く");
    auto* paint = button(IDC_PDFHELP_PAINT, "ペイントを開く");
    auto* close = button(IDC_PDFHELP_CLOSE, "閉じる");
    buttons->addWidget(reader);
    buttons->addWidget(paint);
    buttons->addStretch();
    buttons->addWidget(m_pBack);
    buttons->addWidget(m_pPageLabel);
    buttons->addWidget(m_pNext);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_pBack, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(reader, &QPushButton::clicked, this, [this] { OnOpenReader(); });
    connect(paint, &QPushButton::clicked, this, [this] { OnOpenPaint(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Both lists must be filled before SelectGuide, whose page count and first picture come from
    // them.
    for (int guide = 0; guide < 2; ++guide)
        m_files[guide] = ReadGuideList(m_strRoot + "/" + kGuideFolders[guide]);
    SelectGuide(0);
}

// Page 3 is element 2. In an empty guide the current page is still 1, beyond the size of 0, so the
// answer is empty and the viewer goes blank.
CString CdlgPdfHelp::GetShownFile() const
{
    const auto& files = m_files[m_nActiveGuide];
    return m_nCurrentPage >= 1 && m_nCurrentPage <= int(files.size()) ? files[size_t(m_nCurrentPage - 1)] : CString();
}

void CdlgPdfHelp::SelectGuide(int guide)
{
    // Values other than 1 fall to 0, which keeps the number a valid index into the two-element
    // arrays. It must be set before ShowPage, which counts the pages of the active guide.
    m_nActiveGuide = guide == 1 ? 1 : 0;
    // The active tab sits 3 pixels lower than the other.
    for (int i = 0; i < 2; ++i) {
        m_pTabs[i]->setContentsMargins(0, i == m_nActiveGuide ? 3 : 0, 0, 0);
        m_pTabs[i]->setFrameShadow(i == m_nActiveGuide ? QFrame::Sunken : QFrame::Raised);
    }
    ShowPage(1);
}

// Does not check page; OnBack and OnNext keep it between 1 and the count. For an empty guide, page
// 1 gives the label "0/0" and turns both buttons off, as 1 > 1 and 1 < 0 are false. m_nCurrentPage
// has to be set before the last line, since GetShownFile reads it.
void CdlgPdfHelp::ShowPage(int page)
{
    const int count = GetPageCount();
    m_nCurrentPage = page;
    m_pPageLabel->setText(QStringLiteral("%1/%2").arg(count ? page : 0).arg(count));
    m_pBack->setEnabled(page > 1);
    m_pNext->setEnabled(page < count);
    m_pViewer->LoadPicture(GetShownFile());
}

void CdlgPdfHelp::OnBack()
{
    if (m_nCurrentPage > 1)
        ShowPage(m_nCurrentPage - 1);
}

void CdlgPdfHelp::OnNext()
{
    if (m_nCurrentPage < GetPageCount())
        ShowPage(m_nCurrentPage + 1);
}

void CdlgPdfHelp::OnOpenReader()
{
    // The desktop's application for PDF files, started on its own.
    DesktopEntry entry;
    const CString id = QueryDefaultApplication("application/pdf");
    bool started = false;
    if (!id.IsEmpty() && LoadDesktopEntry(id, entry)) {
        const std::vector<CString> command = ExpandFieldCodes(entry, entry.exec);
        // WinExec reports success by a value above 31. An empty command is caught first and ends
        // in the same message as a missing default application or an entry that fails to load.
        started = !command.empty() && WinExec(command) > 31;
    }
    if (!started)
        MessageBox(this,
                   CStringFromUtf8("PDFビューアが開きません。\nA-2またはB-2\n【[PDFビューアを開く]ボタンからPDFビューアが開かない場合】を\nご覧下さい。"),
                   AfxGetAppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

void CdlgPdfHelp::OnOpenPaint()
{
    const qelApp* app = AfxGetApp();
    const CString program = app ? app->GetProfileString(kPaintSection, kPaintEntry, "") : CString();
    // The setting is passed as a single element, so a path with spaces is not split here. No
    // setting, or no application object, gives the same message as a failed start.
    if (program.IsEmpty() || WinExec({program}) <= 31)
        MessageBox(this, CStringFromUtf8("ペイントの呼び出しに失敗しました"), "Error", MB_OK | MB_ICONEXCLAMATION);
}
