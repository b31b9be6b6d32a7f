/*
 * Paints a palette of 40 fixed colours with two buttons below it and hands a pick to the owning
 * tab. Cell rectangles are computed on demand, so painting, hovering and clicking agree, while
 * Layout stores the two button rectangles and must run before they are used. m_pBrush holds the
 * current colour, NULL meaning no fill, and RectForBrush turns it into the rectangle to mark.
 * SetFill loads a fill without calling the owner; OnLButtonDown changes the brush and then reports
 * it. Hover and selection are kept as rectangles, which DrawItem compares to choose an item's
 * edge.
 */
#include "propbars/qelFillColorPage.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/view/kvoColorDrawing.h"
#include "platform/ui/ColorDialog.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Red sits in the lowest byte of a COLORREF, so Rgb(255, 153, 0) gives 0x0099FF.
constexpr COLORREF Rgb(int r, int g, int b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }

} // namespace

// The position in the table fixes the place on the page: index 10 is row 1, column 2. Columns 0 to
// 2 must stay the red, blue and grey ramps, because GetCellRect and the separator set exactly
// these three apart.
const COLORREF qelFillGridColors[40] = {
    Rgb(255, 0, 0),     Rgb(0, 0, 255),     Rgb(0, 0, 0),       Rgb(195, 13, 35),
    Rgb(230, 0, 18),    Rgb(234, 85, 20),   Rgb(248, 182, 45),  Rgb(250, 238, 0),
    Rgb(255, 51, 51),   Rgb(51, 51, 255),   Rgb(63, 63, 63),    Rgb(218, 224, 0),
    Rgb(143, 195, 31),  Rgb(0, 145, 58),    Rgb(0, 105, 52),    Rgb(0, 162, 154),
    Rgb(255, 102, 102), Rgb(102, 102, 255), Rgb(128, 128, 128), Rgb(0, 160, 233),
    Rgb(23, 42, 136),   Rgb(23, 28, 97),    Rgb(96, 25, 134),   Rgb(146, 7, 131),
    Rgb(255, 153, 153), Rgb(153, 153, 255), Rgb(191, 191, 191), Rgb(215, 0, 81),
    Rgb(230, 22, 115),  Rgb(122, 106, 86),  Rgb(96, 76, 63),    Rgb(201, 160, 99),
    Rgb(255, 204, 204), Rgb(204, 204, 255), Rgb(254, 254, 254), Rgb(164, 97, 52),
    Rgb(106, 57, 6),    Rgb(64, 64, 15),    Rgb(35, 24, 21),    Rgb(230, 230, 230),
};

// The page starts with a black brush, not with no fill; nothing is marked until m_bSelected is
// set.
qelColorPage::qelColorPage(QWidget* parent)
    : qelFillTabPage(parent), m_pBrush(std::make_unique<kvoBrushDraw>(COLORREF(0))),
      m_strOther(QStringLiteral("その他の色...")), m_strNone(QStringLiteral("透明"))
{
    setAccessibleName(QStringLiteral("色"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // show.
    setMouseTracking(true);
}

// Defined here because the header only declares kvoBrushDraw, and unique_ptr needs the complete
// type to delete it.
qelColorPage::~qelColorPage() = default;

int qelColorPage::FindGridCell(COLORREF colour)
{
    for (int i = 0; i < kRows * kColumns; ++i)
        if (qelFillGridColors[i] == colour)
            return i;
    return -1;
}

int qelColorPage::ButtonHeight() const
{
    return std::max(24, fontMetrics().height() + 4);
}

int qelColorPage::VerticalGap() const
{
    // Seven gaps share the spare height: one above each of the five rows, one above the buttons
    // and one below them. At height 200 with 24-pixel buttons this is (200 - 4 - 24 - 100) / 7 =
    // 10.
    return ((height() - 4 - ButtonHeight()) - kRows * kCell) / (kRows + 2);
}

QRect qelColorPage::GetCellRect(int row, int column) const
{
    // Taking one pixel off each gap pays for the 6 extra pixels after column 2. At width 250 the
    // gap is 90 / 9 - 1 = 9, so column 2 starts at 67, column 3 at 102, and the last column ends
    // at 238.
    const int g = (width() - kColumns * kCell) / (kColumns + 1) - 1;
    const int v = VerticalGap();
    // A gap after the three tint ramps sets them apart from the rest.
    const int left = (column + 1) * g + kCell * column + (column > 2 ? 6 : 0);
    const int top = (row + 1) * v + kCell * row;
    return QRect(left, top, kCell, kCell);
}

void qelColorPage::Layout()
{
    const int h = ButtonHeight();
    // The text is centred, so the extra 50 pixels leave 25 on each side; the colour swatch in
    // paintEvent needs 4 + 16 = 20 of them when the button is 24 high.
    const int w = fontMetrics().horizontalAdvance(m_strOther) + 50;
    // The first button is centred on a quarter of the page width, and the second adjoins it at the
    // same size.
    m_rcOther = QRect(width() / 4 - w / 2, height() - h - VerticalGap(), w, h);
    m_rcNone = m_rcOther.translated(w, 0);
}

void qelColorPage::resizeEvent(QResizeEvent*)
{
    Layout();
    if (!m_bSelected)
        m_rcSelected = RectForBrush();
}

QRect qelColorPage::RectForBrush() const
{
    if (!m_pBrush)
        return m_rcNone;
    const int cell = FindGridCell(m_pBrush->GetColor());
    return cell < 0 ? m_rcOther : GetCellRect(cell / kColumns, cell % kColumns);
}

void qelColorPage::SetBrushColor(COLORREF colour)
{
    // The brush is gone after a choice of no fill, so a new colour may have to make one again.
    if (!m_pBrush)
        m_pBrush = std::make_unique<kvoBrushDraw>(colour);
    m_pBrush->SetColor(colour);
}

// The cast is unchecked: a fill that is not NULL must be a kvoBrushDraw.
void qelColorPage::SetFill(kvoFillDraw* fill)
{
    Layout();
    if (fill)
        SetBrushColor(static_cast<kvoBrushDraw*>(fill)->GetColor());
    else
        m_pBrush.reset();
    m_rcSelected = RectForBrush();
    m_bSelected = TRUE;
    update();
}

void qelColorPage::ResetSelection()
{
    // Only the mark goes; the brush keeps its colour, which the colour dialog later starts from.
    m_bSelected = FALSE;
    Layout();
    m_rcSelected = RectForBrush();
    update();
}

// --- mouse -------------------------------------------------------------------------

void qelColorPage::OnMouseMove(QPoint point)
{
    // m_bCapture means here that the pointer is inside the page; DrawItem shows a hover edge only
    // with both flags set.
    m_bCapture = rect().contains(point);
    m_bHover = FALSE;
    for (int i = 0; i < kRows * kColumns && !m_bHover; ++i) {
        const QRect cell = GetCellRect(i / kColumns, i % kColumns);
        if (cell.contains(point)) {
            m_rcHover = cell;
            m_bHover = TRUE;
        }
    }
    for (const QRect& button : {m_rcOther, m_rcNone}) {
        if (!m_bHover && button.contains(point)) {
            m_rcHover = button;
            m_bHover = TRUE;
        }
    }
    update();
}

void qelColorPage::OnLButtonDown(QPoint point)
{
    if (m_bCapture && !rect().contains(point))
        m_bCapture = m_bHover = FALSE;
    Layout();
    for (int i = 0; i < kRows * kColumns; ++i) {
        const QRect cell = GetCellRect(i / kColumns, i % kColumns);
        if (!cell.contains(point))
            continue;
        SetBrushColor(qelFillGridColors[i]);
        m_rcSelected = cell;
        if (m_pOwner)
            m_pOwner->ChooseFill(m_pBrush.get());
        // Set after the owner's call, so the cell ends up marked even if the flag was cleared
        // during that call.
        m_bSelected = TRUE;
        update();
        return;
    }
    if (m_rcOther.contains(point)) {
        ColorDialogCall call;
        call.owner = this;
        // Without a brush the dialog starts from white. Cancelling it leaves the brush, the mark
        // and the owner as they were.
        call.initial = m_pBrush ? m_pBrush->GetColor() : COLORREF(0xFFFFFF);
        call.flags = CC_FULLOPEN | CC_ANYCOLOR;
        COLORREF chosen = 0;
        if (RunColorDialog(call, &chosen)) {
            SetBrushColor(chosen);
            m_bSelected = TRUE;
            // A dialog colour that is also in the grid marks its cell, not the button: pure red
            // marks cell 0.
            m_rcSelected = RectForBrush();
            if (m_pOwner)
                m_pOwner->ChooseFill(m_pBrush.get());
        }
    } else if (m_rcNone.contains(point)) {
        m_rcSelected = m_rcNone;
        m_bSelected = TRUE;
        m_pBrush.reset();
        if (m_pOwner)
            m_pOwner->ChooseFill(nullptr);
    }
    update();
}

void qelColorPage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
}

void qelColorPage::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
}

void qelColorPage::leaveEvent(QEvent*)
{
    m_bCapture = m_bHover = FALSE;
    update();
}

// --- drawing -----------------------------------------------------------------------

void qelColorPage::DrawItem(QPainter* p, const QRect& r) const
{
    const bool hover = m_bHover && m_bCapture && r == m_rcHover && r != m_rcSelected;
    // Hover and pressed exclude each other, and the marked item never gets the hover edge.
    const bool pressed = !hover && m_bSelected && r == m_rcSelected;
    if (hover || pressed) {
        kvoDrawEdge(p, r, hover);
        return;
    }
    // Wipe the two pixels an earlier edge took.
    p->setPen(kvoSysColor::BtnFace);
    p->setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel past the width and height, hence the smaller
    // rectangles for the outer and the inner ring.
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->drawRect(r.adjusted(1, 1, -2, -2));
}

void qelColorPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kvoSysColor::BtnFace);
    for (int i = 0; i < kRows * kColumns; ++i) {
        const QRect cell = GetCellRect(i / kColumns, i % kColumns);
        DrawItem(&p, cell);
        p.fillRect(cell.adjusted(2, 2, -2, -2), kvoToQColor(qelFillGridColors[i]));
    }

    const bool otherPressed = m_bSelected && m_rcSelected == m_rcOther &&
                              !(m_bHover && m_bCapture && m_rcHover == m_rcOther);
    DrawItem(&p, m_rcOther);
    if (otherPressed) {
        const int side = m_rcOther.height() - 8;
        // The swatch shows the brush colour only when the grid lacks it; the caption is drawn
        // afterwards, over the button.
        const bool own = m_pBrush && FindGridCell(m_pBrush->GetColor()) < 0;
        p.fillRect(QRect(m_rcOther.left() + 4, m_rcOther.top() + 4, side, side),
                   own ? kvoToQColor(m_pBrush->GetColor()) : kvoSysColor::BtnFace);
    }
    p.setPen(kvoSysColor::BtnText);
    p.drawText(m_rcOther, Qt::AlignCenter, m_strOther);
    DrawItem(&p, m_rcNone);
    p.setPen(kvoSysColor::BtnText);
    p.drawText(m_rcNone, Qt::AlignCenter, m_strNone);

    // The separator after the three tint ramps.
    const int x = GetCellRect(0, 2).right() + 1 + 4;
    // The line runs from 5 pixels below the top to 35 above the bottom, 160 pixels at height 200;
    // the lower bound of 0 covers a very low page.
    p.fillRect(QRect(x, 5, 1, std::max(0, height() - 35 - 5)), QColor(160, 160, 160));
}
