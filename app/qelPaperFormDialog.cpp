/*
 * Edits the current page's size, fill and background printing, together with the colour around the
 * paper. Initialize() copies the state of page and view into the controls, which then hold the
 * pending choice. OnOK() compares that choice with the page and view, applies it and notes any
 * difference in m_bChanged. It sets the page size first, then deals with the printer and then with
 * the scrolling area. SetView() has to be called before DoModal(), which otherwise finds no page
 * and returns IDCANCEL.
 */
#include "app/qelPaperFormDialog.h"

#include "app/qelApp.h"
#include "app/qelView.h"
#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "drawing/view/kvoColorPicker.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelFillSelectCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

// The position in this table is also the combo's index: the constructor adds the names in this
// order and OnSelectSize() looks the size up by it. Upright and sideways sheets are separate
// entries with the sides swapped.
const qelStandardPaper kPapers[kStandardPaperCount] = {
    {"A2(縦)", 4200, 5940}, {"A2(横)", 5940, 4200}, {"A3(縦)", 2970, 4200}, {"A3(横)", 4200, 2970},
    {"A4(縦)", 2100, 2970}, {"A4(横)", 2970, 2100}, {"B3(縦)", 3640, 5150}, {"B3(横)", 5150, 3640},
    {"B4(縦)", 2570, 3640}, {"B4(横)", 3640, 2570}, {"B5(縦)", 1820, 2570}, {"B5(横)", 2570, 1820},
};

// Turns 0.1 mm into whole millimetres by integer division: 2100 and 2970 give "210mm × 297mm", and
// odd tenths are not shown.
QString SizeText(int width, int height)
{
    return QStringLiteral("%1mm × %2mm").arg(width / 10).arg(height / 10);
}

// Same kind and same defining values; no fill only equals no fill.
bool SameFill(kvoFillDraw* a, kvoFillDraw* b)
{
    // Nulls are settled here, so the toolbar's comparison always gets two real fills.
    if (!a || !b)
        return a == b;
    return qelDrawToolBar::SameFill(a, b) != FALSE;
}

// A sheet of paper, for the picture beside the groups.
QPixmap PaperPicture()
{
    QPixmap pixmap(48, 60);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    // The outline leaves out the top right corner, from (34, 2) to (44, 12); the polyline after it
    // draws the folded flap there.
    p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(34, 2), QPoint(44, 12), QPoint(44, 57), QPoint(4, 57)}));
    p.drawPolyline(QPolygon({QPoint(34, 2), QPoint(34, 12), QPoint(44, 12)}));
    for (int y = 20; y <= 48; y += 7)
        p.drawLine(10, y, 38, y);
    return pixmap;
}

} // namespace

// index must be 0 to 11. The kStandardPaperCount that StandardPaperIndex() returns for an unknown
// size must not be passed in here.
const qelStandardPaper& StandardPaper(int index)
{
    return kPapers[index];
}

// Both sides must match to the tenth of a millimetre, and orientation counts: 2100 × 2970 gives 4,
// 2970 × 2100 gives 5, and 2101 × 2970 gives 12.
int StandardPaperIndex(int width, int height)
{
    for (int i = 0; i < kStandardPaperCount; ++i)
        if (kPapers[i].width == width && kPapers[i].height == height)
            return i;
    return kStandardPaperCount;
}

qelPaperFormDialog::qelPaperFormDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("用紙の設定"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_PAPER_FORM));

    auto* sizeGroup = NamedItem(new QGroupBox(QStringLiteral("用紙のサイズ"), this), IDC_PAPER_SIZE_GROUP,
                                "用紙のサイズ");
    m_pSize = NamedItem(new QComboBox(sizeGroup), IDC_PAPER_SIZE, "用紙のサイズ");
    for (const qelStandardPaper& paper : kPapers)
        m_pSize->addItem(QString::fromUtf8(paper.name));
    m_pSizeText = NamedItem(new QLabel(sizeGroup), IDC_PAPER_SIZE_TEXT, "用紙の寸法");
    auto* sizeLayout = new QHBoxLayout(sizeGroup);
    sizeLayout->addWidget(m_pSize);
    sizeLayout->addWidget(m_pSizeText, 1);

    auto* backGroup = NamedItem(new QGroupBox(QStringLiteral("用紙の背景"), this), IDC_PAPER_BACK_GROUP,
                                "用紙の背景");
    m_pFill = NamedItem(new qelFillSelectCtrl2(backGroup), IDC_PAPER_FILL, "背景");
    m_pFill->setMinimumSize(80, 22);
    m_pPrintBack = NamedItem(new QCheckBox(QStringLiteral("背景を印刷"), backGroup), IDC_PAPER_PRINT_BACK,
                             "背景を印刷");
    auto* backLayout = new QHBoxLayout(backGroup);
    backLayout->addWidget(NamedLabel("背景", backGroup));
    backLayout->addWidget(m_pFill);
    backLayout->addWidget(m_pPrintBack, 1);

    auto* outsideGroup = NamedItem(new QGroupBox(QStringLiteral("用紙の外の色"), this), IDC_PAPER_OUTSIDE_GROUP,
                                   "用紙の外の色");
    m_pOutside = new kvoColorPicker(outsideGroup);
    m_pOutside->Create(0, RECT{0, 0, 80, 22}, outsideGroup, UINT(IDC_PAPER_OUTSIDE_COLOR));
    m_pOutside->setAccessibleName(QStringLiteral("用紙の外の色"));
    auto* outsideLayout = new QHBoxLayout(outsideGroup);
    outsideLayout->addWidget(m_pOutside);
    outsideLayout->addStretch();

    // The picture sits left of the groups, centred on them.
    auto* picture = NamedItem(new QLabel(this), IDC_PAPER_PICTURE, "用紙");
    picture->setPixmap(PaperPicture());
    picture->setAlignment(Qt::AlignCenter);
    auto* groups = new QVBoxLayout;
    groups->addWidget(sizeGroup);
    groups->addWidget(backGroup);
    groups->addWidget(outsideGroup);
    auto* body = new QHBoxLayout;
    body->addWidget(picture, 0, Qt::AlignVCenter);
    body->addLayout(groups, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(AddOkCancelButtons(this));

    // activated comes only from a choice by the user, not from the setCurrentIndex() in
    // Initialize(), so filling the controls does not overwrite the size read from the page.
    connect(m_pSize, &QComboBox::activated, this, [this](int index) { OnSelectSize(index); });
}

bool qelPaperFormDialog::Initialize()
{
    m_pCanvas = m_pView ? m_pView->GetCanvas() : nullptr;
    m_pPage = m_pCanvas ? m_pCanvas->GetCurrentPage() : nullptr;
    if (!m_pPage)
        return false;
    const CSize size = m_pPage->GetPaperSize();
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    m_nStartIndex = StandardPaperIndex(m_nWidth, m_nHeight);
    // A size outside the table leaves the combo without a selection, while the text beside it
    // still shows the real measurements.
    m_pSize->setCurrentIndex(m_nStartIndex < kStandardPaperCount ? m_nStartIndex : -1);
    m_pSizeText->setText(SizeText(m_nWidth, m_nHeight));
    m_pFill->SetFill(m_pPage->GetFillDraw());
    m_pOutside->SetColor(m_pView->GetBackgroundColor());
    m_pPrintBack->setChecked(m_pPage->HasFlags(KVO_PAPER_PRINT_BACKGROUND));
    return true;
}

int qelPaperFormDialog::DoModal()
{
    // Cleared for each run, so that a dialog object used twice does not report the changes of the
    // first run.
    m_bChanged = FALSE;
    if (!Initialize())
        return IDCANCEL;
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Changes only the pending size and its text; the page keeps its old size until OnOK().
void qelPaperFormDialog::OnSelectSize(int index)
{
    if (index < 0 || index >= kStandardPaperCount)
        return;
    m_nWidth = kPapers[index].width;
    m_nHeight = kPapers[index].height;
    m_pSizeText->setText(SizeText(m_nWidth, m_nHeight));
}

void qelPaperFormDialog::OnOK()
{
    if (!m_pPage || !m_pView)
        return;
    // No selection counts as 12, the value m_nStartIndex has for a page of non-standard size.
    // Leaving such a page alone compares 12 with 12 and asks nothing; picking "A4(縦)", index 4,
    // does ask.
    const int index = m_pSize->currentIndex() < 0 ? kStandardPaperCount : m_pSize->currentIndex();
    if (m_bAskResize && index != m_nStartIndex &&
        MessageBox(this, CStringFromUtf8("サイズを変更するとレイアウトはくずれます。\r\n実行しますか？"),
                   AfxGetAppTitle(), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return;

    // Has to be read before SetPaperRect() replaces it, or the comparison below would find no
    // difference.
    const CSize old = m_pPage->GetPaperSize();
    const RECT rect{0, 0, m_nWidth, m_nHeight};
    m_pPage->SetPaperRect(&rect);
    if (old.cx != m_nWidth || old.cy != m_nHeight)
        m_bChanged = TRUE;
    // The printer's paper follows the page, then its DC is renewed.
    const SIZE page{m_nWidth, m_nHeight};
    GetPrinterAttribute().SelectPaperForPage(&page);
    m_pView->OnCurrentPageChanged();
    GetPrinterAttribute().UpdatePrinterDC();
    // The working area: 1.25 times the page each way.
    kvoViewport* viewport = m_pView->GetViewport();
    viewport->m_pageCx = m_nWidth;
    viewport->m_pageCy = m_nHeight;
    // For an upright A4 page the width gives 0.5 * 5250 = 2625, and the height gives 0.5 * 7425 =
    // 3712.5 before TruncToInt() makes it whole.
    viewport->m_minMarginX = TruncToInt(0.5 * (2.5 * m_nWidth));
    viewport->m_minMarginY = TruncToInt(0.5 * (2.5 * m_nHeight));
    // Called once the new page size and margins are in the viewport, so that it does not run
    // against the old ones.
    m_pView->UpdateScrollSizes(m_pView->viewport()->width(), m_pView->viewport()->height());

    kvoFillDraw* chosen = m_pFill->GetFill();
    if (!SameFill(chosen, m_pPage->GetFillDraw())) {
        m_bChanged = TRUE;
        // The page gets its own copy, so it does not share an object with the dialog's control. If
        // no fill is chosen for a page that has one, a white brush takes its place; when both are
        // null this step is skipped.
        m_pPage->SetFillDraw(chosen ? chosen->Clone() : new kvoBrushDraw(RGB(255, 255, 255)));
    }

    const COLORREF outside = m_pOutside->GetColor();
    // Compared before SetBackgroundColor() below, after which the two colours would no longer
    // differ.
    if (outside != m_pView->GetBackgroundColor())
        m_bChanged = TRUE;
    if (qelApp* app = AfxGetApp())
        app->m_crViewBack = outside;
    m_pView->SetBackgroundColor(outside);

    const bool printBack = m_pPrintBack->isChecked();
    // HasFlags() is compared with FALSE to get a plain bool, since a BOOL may be any non-zero
    // number and would not then equal true.
    if (printBack != (m_pPage->HasFlags(KVO_PAPER_PRINT_BACKGROUND) != FALSE)) {
        m_bChanged = TRUE;
        const DWORD flags = m_pPage->GetFlags();
        // Touches this one bit and keeps the rest: 0x201 with the box unchecked becomes 0x001.
        m_pPage->SetFlags(printBack ? flags | KVO_PAPER_PRINT_BACKGROUND : flags & ~KVO_PAPER_PRINT_BACKGROUND);
    }
    m_pView->Redraw();
    // The base class has to be named here. This class overrides accept() to call OnOK(), so a
    // plain accept() would call this method again without end.
    QDialog::accept();
}

// FALSE stands for several outcomes: a null view, a view without a canvas or page, Cancel, and an
// OK that altered nothing.
BOOL RunPaperFormDialog(qelView* view)
{
    if (!view)
        return FALSE;
    qelPaperFormDialog dialog(view->window());
    dialog.SetView(view);
    return dialog.DoModal() == IDOK && dialog.IsChanged();
}
