/*
 * Builds the page that sets up a blank document and writes the user's choices into it. The
 * constructor makes the controls and OnInitDialog fills them from the current page of the active
 * view. Until OK the choices stay in the controls and in the paper size members. OnOK then applies
 * paper, fill, outside colour and print flag in turn and ends the screen. On the way m_nChanged
 * gathers whether a value differs from the document's, so each comparison has to run before its
 * value is overwritten.
 */
#include "library/dlgMainmenuTab2.h"

#include "controls/CImageButtonEx.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "drawing/model/kvoTextureDraw.h"
#include "drawing/view/kvoView.h"
#include "library/dlgMainMenuHost.h"
#include "library/dlgMainMenuPictures.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelFillSelectCtrl.h"
#include "resources/StartScreenIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <cmath>
#include <cstdio>
#include <span>

namespace {

// The page flag that sends the background to the printer.
constexpr DWORD kPrintBackground = 0x200;
// The visible margin around the paper in the editing view.
constexpr double kViewMargin = 1.25;

// T needs a constructor that takes just the parent. The parent widget owns the result, so the
// pointers the page keeps are never deleted by hand. The name is UTF-8 text for screen readers,
// not a visible caption.
template <typename T>
T* AddControl(QWidget* parent, int id, const QRect& place, const char* name)
{
    auto* w = new T(parent);
    SetDlgCtrlID(w, id);
    w->setGeometry(place);
    w->setAccessibleName(QString::fromUtf8(name));
    return w;
}

// The box is a sibling of the controls it frames, not their parent, so both are placed in page
// coordinates. Make the box first: later siblings stack above earlier ones.
QGroupBox* AddGroup(QWidget* parent, int id, const QRect& place, const char* title)
{
    auto* box = AddControl<QGroupBox>(parent, id, place, title);
    box->setTitle(QString::fromUtf8(title));
    return box;
}

} // namespace


// Whole division drops the tenths: 2100 by 2970 gives "210mm × 297mm", and a width of 2105 also
// reads 210mm.
CString PaperSizeLabel(int width, int height)
{
    return FromQString(QString::fromUtf8("%1mm × %2mm").arg(width / 10).arg(height / 10));
}

// Both kind words must be equal before anything is cast, so one look at a's kind settles the type
// of both. Two missing fills also count as different.
BOOL IsSameFill(const kvoFillDraw* a, const kvoFillDraw* b)
{
    if (!a || !b || a->GetKind() != b->GetKind())
        return FALSE;
    // The kind words carry the base bits too: the fill's own bit decides.
    const DWORD kind = a->GetKind();
    // These kinds are not compared at all. A page that has such a fill therefore counts as changed
    // on OK even when the user left it alone.
    if (kind & (KVO_FILL_IMAGE | KVO_FILL_TEXT | KVO_FILL_BANNER | KVO_FILL_SYMBOL))
        return FALSE;
    if (kind & KVO_FILL_BRUSH) {
        auto* x = static_cast<const kvoBrushDraw*>(a);
        auto* y = static_cast<const kvoBrushDraw*>(b);
        return x->GetColor() == y->GetColor() && x->GetStyle() == y->GetStyle() && x->GetHatch() == y->GetHatch()
               && x->GetPatternIndex() == y->GetPatternIndex();
    }
    if (kind & KVO_FILL_GRADIENT) {
        auto* x = static_cast<const kvoGradientDraw*>(a);
        auto* y = static_cast<const kvoGradientDraw*>(b);
        return x->GetColor1() == y->GetColor1() && x->GetColor2() == y->GetColor2()
               && x->GetGradientType() == y->GetGradientType();
    }
    // Only the two colours of a pattern count here, not which pattern.
    if (kind & KVO_FILL_PATTERN) {
        auto* x = static_cast<const kvoPatternDraw*>(a);
        auto* y = static_cast<const kvoPatternDraw*>(b);
        return x->GetForeColor() == y->GetForeColor() && x->GetBackColor() == y->GetBackColor();
    }
    if (kind & KVO_FILL_TEXTURE)
        return static_cast<const kvoTextureDraw*>(a)->GetIndex() == static_cast<const kvoTextureDraw*>(b)->GetIndex();
    return FALSE;
}

// The controls must all exist before OnInitDialog runs, because it writes into them without
// testing the pointers.
dlgMainmenuTab2::dlgMainmenuTab2(dlgMainMenu* screen, dlgMainMenuHost* app)
    : dlgMainmenuPage(screen, app, IDD_MAINMENU_BLANK)
{
    AddPagePicture(IDC_BLANKPAGE_PICTURE, IDB_MAINMENU_BLANK, "白紙から作成"_sj);
    auto* illustration =
        AddControl<QLabel>(this, IDC_BLANKPAGE_ILLUSTRATION, {100, 138, 317, 261}, "白紙");
    illustration->setPixmap(QPixmap::fromImage(StartScreenImage(IDB_BLANK_ILLUSTRATION)));

    AddGroup(this, IDC_BLANKPAGE_SIZE_GROUP, {524, 135, 140, 75}, "用紙のサイズ");
    m_pSizeList = AddControl<QComboBox>(this, IDC_BLANKPAGE_SIZE_LIST, {538, 153, 110, 22}, "用紙のサイズ");
    // The activated signal comes from the user's choice only, not from setCurrentIndex. Filling
    // the list therefore does not run the handler and overwrite the size of a page with
    // non-standard paper.
    connect(m_pSizeList, &QComboBox::activated, this, [this] { OnPaperSizeChanged(); });
    m_pSizeLabel = AddControl<QLabel>(this, IDC_BLANKPAGE_SIZE_LABEL, {538, 178, 110, 25}, "用紙の大きさ");

    AddGroup(this, IDC_BLANKPAGE_BACK_GROUP, {524, 222, 140, 77}, "用紙の背景");
    m_pFill = AddControl<qelFillSelectCtrl2>(this, IDC_BLANKPAGE_FILL, {538, 240, 110, 22}, "背景");
    m_pFill->setToolTip(QString::fromUtf8("背景"));
    m_pPrintBack = AddControl<QCheckBox>(this, IDC_BLANKPAGE_PRINT_BACK, {538, 276, 90, 14}, "背景を印刷");
    m_pPrintBack->setText(QString::fromUtf8("背景を印刷"));

    AddGroup(this, IDC_BLANKPAGE_OUTSIDE_GROUP, {524, 312, 141, 50}, "用紙の外の色");
    m_pOutside = new kvoColorPicker(this);
    // RECT takes the right and bottom edges, not a width and height: 110 by 22 at 539, 329 ends at
    // 649, 351.
    const RECT pickerPlace{539, 329, 539 + 110, 329 + 22};
    m_pOutside->Create(0, pickerPlace, this, IDC_BLANKPAGE_OUTSIDE_COLOR);
    SetDlgCtrlID(m_pOutside, IDC_BLANKPAGE_OUTSIDE_COLOR);
    m_pOutside->setAccessibleName(QString::fromUtf8("用紙の外の色"));
    m_pOutside->setToolTip(QString::fromUtf8("用紙の外の色"));

    m_pOk = AddImageButton(IDC_BLANKPAGE_OK, IDB_BUTTON_DECIDE, {646, 487, 107, 36}, "決定"_sj);
    m_pOk->setToolTip(QStringLiteral("OK"));
    connect(m_pOk, &CImageButtonEx::clicked, this, [this] { OnOK(); });

    OnInitDialog();
    m_pFill->SetWindowSize();
    m_pOutside->SetWindowSize();
}

// Goes from view to document to canvas to page and gives up at the first one missing. m_pPage is
// then still null, which OnOK tests before it applies anything.
BOOL dlgMainmenuTab2::OnInitDialog()
{
    m_pView = m_pApp ? m_pApp->GetActiveView() : nullptr;
    kvoDocument* doc = m_pView ? m_pView->GetDocument() : nullptr;
    m_pCanvas = doc ? doc->GetCanvas() : nullptr;
    if (!m_pCanvas)
        return FALSE;
    m_pPage = m_pCanvas->GetCurrentPage();
    if (!m_pPage)
        return FALSE;

    // Emptied first, so that a second call does not list the papers twice.
    m_pSizeList->clear();
    int paperCount = 0;
    const StandardPaper* papers = StandardPapers(&paperCount);
    for (const StandardPaper& p : std::span(papers, size_t(paperCount)))
        m_pSizeList->addItem(QString::fromUtf8(p.name));

    const CSize size = m_pPage->GetPaperSize();
    m_nPaperWidth = size.cx;
    m_nPaperHeight = size.cy;
    m_nPaperIndex = FindStandardPaper(m_nPaperWidth, m_nPaperHeight);
    // An index at or past the count means that no standard paper fits. The list then shows no
    // choice, while the label below still gives the real size.
    m_pSizeList->setCurrentIndex(m_nPaperIndex < paperCount ? m_nPaperIndex : -1);
    m_pSizeLabel->setText(ToQString(PaperSizeLabel(m_nPaperWidth, m_nPaperHeight)));

    m_pFill->SetFill(m_pPage->GetFillDraw());
    m_pOutside->SetListener(&m_colorListener);
    m_pOutside->SetColor(m_pView->GetBackgroundColor());
    m_pPrintBack->setChecked((m_pPage->GetFlags() & kPrintBackground) != 0);
    return TRUE;
}

void dlgMainmenuTab2::FocusFirst()
{
    m_pSizeList->setFocus();
}

// Changes just the members and the label; the page itself gets the size in OnOK. With no valid
// choice the size read from the page stays.
void dlgMainmenuTab2::OnPaperSizeChanged()
{
    const int i = m_pSizeList->currentIndex();
    int count = 0;
    const StandardPaper* papers = StandardPapers(&count);
    if (i < 0 || i >= count)
        return;
    m_nPaperWidth = papers[i].width;
    m_nPaperHeight = papers[i].height;
    m_pSizeLabel->setText(ToQString(PaperSizeLabel(m_nPaperWidth, m_nPaperHeight)));
}

// Runs for the button and for Enter. m_nChanged is set anew by the paper comparison, and each
// later step can only raise it to 1, so one difference is enough.
void dlgMainmenuTab2::OnOK()
{
    // Without a page there is nothing to set up; the screen still ends with
    // the new document as it is.
    if (!m_pPage || !m_pView) {
        m_nChanged = 0;
        m_pScreen->m_nPaperChanged = 0;
        EndScreen(MAINMENU_RESULT_BLANK);
        return;
    }
    m_pScreen->SetPageBusy(3, FALSE);

    SIZE paper{m_nPaperWidth, m_nPaperHeight};
    kvoPrinterAttribute& printer = GetPrinterAttribute();
    printer.SelectPaperForPage(&paper);
    printer.UpdatePrinterDC();

    const RECT wanted{0, 0, m_nPaperWidth, m_nPaperHeight};
    // Has to be read before SetPaperRect, or the new size would be compared with itself.
    const CSize present = m_pPage->GetPaperSize();
    m_nChanged = present.cx != m_nPaperWidth || present.cy != m_nPaperHeight ? 1 : 0;
    m_pPage->SetPaperRect(&wanted);

    kvoViewport* viewport = m_pView->GetViewport();
    viewport->m_pageCx = m_nPaperWidth;
    viewport->m_pageCy = m_nPaperHeight;
    // The margin is a quarter more than the paper, with fractions cut off: a width of 2100 gives
    // 2625, and a height of 2970 gives 3712 from 3712.5.
    viewport->m_minMarginX = int(std::trunc(kViewMargin * m_nPaperWidth));
    viewport->m_minMarginY = int(std::trunc(kViewMargin * m_nPaperHeight));
    m_pView->UpdateScrollSizes(m_pView->viewport()->width(), m_pView->viewport()->height());

    // The old fill is compared before SetFillDraw replaces it. The page gets a clone, so it does
    // not share the object the control holds.
    const kvoFillDraw* chosen = m_pFill->GetFill();
    if (!m_nChanged && !IsSameFill(m_pPage->GetFillDraw(), chosen))
        m_nChanged = 1;
    // A page always keeps a fill: no fill chosen becomes plain white.
    m_pPage->SetFillDraw(chosen ? const_cast<kvoFillDraw*>(chosen)->Clone() : new kvoBrushDraw(COLORREF(0xFFFFFF)));

    const COLORREF outside = m_pOutside->GetColor();
    // The application's colour is the reference where there is a host; the view's own colour
    // serves only without one.
    const COLORREF before = m_pApp ? m_pApp->GetOutsideColor() : m_pView->GetBackgroundColor();
    if (!m_nChanged && outside != before)
        m_nChanged = 1;
    if (m_pApp)
        m_pApp->SetOutsideColor(outside);
    m_pView->SetBackgroundColor(outside);

    const bool print = m_pPrintBack->isChecked();
    if (!m_nChanged && print != ((m_pPage->GetFlags() & kPrintBackground) != 0))
        m_nChanged = 1;
    // Just the print bit changes and the other page flags keep their values: 0x201 without
    // printing becomes 0x001.
    m_pPage->SetFlags(print ? m_pPage->GetFlags() | kPrintBackground : m_pPage->GetFlags() & ~kPrintBackground);

    m_pView->Redraw();
    // Handed to the screen before it ends, in the same order as in the early exit above.
    m_pScreen->m_nPaperChanged = m_nChanged;
    EndScreen(MAINMENU_RESULT_BLANK);
}
