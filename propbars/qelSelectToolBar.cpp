/*
 * Shows document data at the foot of the select bar and passes a button click on to the host as a
 * command. CreateControls looks up the widgets and stretches the bar; stretching, resizing and
 * Initialize lead to ArrangeControls, which places the box and the button and renews the text.
 * Host, document and page are fetched through the global bar owner at each use, and where one is
 * absent the step that needs it is left out.
 */
#include "propbars/qelSelectToolBar.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoShellServices.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelBarHost.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelStandardPapers.h"

#include <QLabel>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr int IDC_FRAME = 770;
constexpr int IDC_PAGE_LIST = 1567;
constexpr int IDC_DOC_INFO = 1176;
constexpr UINT ID_PAGE_OVERVIEW = 1188;
constexpr int kBottomGap = 20;
constexpr int kButtonAbove = 40;
constexpr int kButtonHeight = 30;


void Log(int step)
{
    char text[64];
    std::snprintf(text, sizeof text, "qelSelectToolBar::Initialize %d", step);
    GetShellServices()->WriteLog(text);
}

} // namespace

BOOL qelSelectToolBar::Create(QWidget* parent, UINT id)
{
    if (!qelDrawToolBar::Create(parent, id))
        return FALSE;
    UseDarkLook();
    // The button is looked up once the base has created the bar. Without it the bar still counts
    // as created.
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_PAGE_LIST)))
        connect(button, &QPushButton::clicked, this, [this] { OnPageList(); });
    return TRUE;
}

QWidget* qelSelectToolBar::GetPageListButton() const { return GetDlgItem(this, IDC_PAGE_LIST); }

CString qelSelectToolBar::PaperName(int width, int height)
{
    int count = 0;
    const StandardPaper* papers = StandardPapers(&count);
    // The search returns the row count when no paper matches, so the row must be tested before it
    // is used. 2100 x 2970 gives row 4, "A4(縦)"; 2100 x 2971 gives 12 and so the user-defined
    // name.
    const int row = FindStandardPaper(width, height);
    return row < count ? CStringFromUtf8(papers[row].name) : "ユーザー定義"_sj;
}

CString qelSelectToolBar::InfoText(int width, int height, const char* property, const char* owner)
{
    // Each line ends in CR LF, the last one too. For 2970 x 2100, property "X" and a null owner
    // the text is "用紙サイズ：A4(横)" and "物件名：X".
    CString text = "用紙サイズ："_sj + PaperName(width, height) + "\r\n";
    const std::pair<CString, const char*> values[] = {{"物件名"_sj, property}, {"施主名"_sj, owner}};
    for (const auto& [key, value] : values)
        if (value && *value)
            text += key + "："_sj + value + "\r\n";
    return text;
}

void qelSelectToolBar::Initialize()
{
    Log(0);
    qelDrawToolBar::Initialize();
    Log(1);
    if (g_pDialogBars && g_pDialogBars->GetHost() && g_pDialogBars->GetHost()->GetDocument())
        ArrangeControls();
    Log(13);
}

void qelSelectToolBar::CreateControls()
{
    if (m_bControlsCreated)
        return;
    qelDrawToolBar::CreateControls();
    m_pFrameItem = GetDlgItem(this, IDC_FRAME);
    m_pInfoBox = qobject_cast<QLabel*>(GetDlgItem(this, IDC_DOC_INFO));
    // The frame item is hidden but its pointer is kept: ArrangeControls takes it as a sign that
    // the controls have been looked up.
    if (m_pFrameItem)
        m_pFrameItem->hide();
    StretchToFrame();
}

void qelSelectToolBar::StretchToFrame()
{
    qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr;
    if (!host)
        return;
    // With a client bottom of 700 and the bar at y 100 the height becomes 580. A result of zero or
    // less keeps the old height.
    const int height = host->GetClientBottom() - kBottomGap - y();
    if (height > 0)
        resize(width(), height);
    // Called directly because resize sends no event when the size stays the same.
    ArrangeControls();
}

void qelSelectToolBar::ArrangeControls()
{
    // A resize event can arrive before CreateControls has set these pointers.
    if (!m_pFrameItem || !m_pInfoBox)
        return;
    const QRect client = rect();
    QRect box = m_pInfoBox->geometry();
    // QRect::bottom is the last row inside the rectangle, hence the corrections by one. In a bar
    // 500 high the box ends at row 479 and 20 rows stay free below it.
    box.moveBottom(client.bottom() + 1 - kBottomGap - 1);
    m_pInfoBox->setGeometry(box);
    UpdateDocumentInfo();
    if (QWidget* button = GetPageListButton())
        button->setGeometry(box.left(), box.top() - kButtonAbove, box.width(), kButtonHeight);
}

void qelSelectToolBar::UpdateDocumentInfo()
{
    qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr;
    kvoDocument* doc = host ? host->GetDocument() : nullptr;
    kvoFileHeader* header = doc ? doc->GetFileHeader() : nullptr;
    kvoCanvas* canvas = doc ? doc->GetCanvas() : nullptr;
    kvoPaper* page = canvas ? canvas->GetCurrentPage() : nullptr;
    // If any link is missing the box keeps its former text.
    if (!header || !page || !m_pInfoBox)
        return;
    RECT r;
    page->GetBoundRect(&r);
    const CString text =
        InfoText(r.right - r.left, r.bottom - r.top, header->GetValue("物件名"_sj), header->GetValue("施主名"_sj));
    m_pInfoBox->setText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_pInfoBox->setAccessibleName(m_pInfoBox->text());
}

void qelSelectToolBar::resizeEvent(QResizeEvent* event)
{
    qelDrawToolBar::resizeEvent(event);
    ArrangeControls();
}

void qelSelectToolBar::OnPageList()
{
    qelBarHost* host = g_pDialogBars ? g_pDialogBars->GetHost() : nullptr;
    if (host && host->GetActiveKvoView())
        host->PostCommand(ID_PAGE_OVERVIEW);
}
