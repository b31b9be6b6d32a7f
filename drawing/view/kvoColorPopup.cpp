// The colour popup: 40 colour cells in 5 rows of 8 with a gap after the
// third column, and below them the custom-colour cell (and "透明").
#include "drawing/view/kvoColorPicker.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/view/kvoColorDrawing.h"
#include "platform/ui/ColorDialog.h"
#include "resources/view/ViewIds.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <limits>

// The values are COLORREFs with red in the low byte, so 0x0000FF is red. The index is row * 8 +
// column, the same numbering that GetCellRect and the arrow keys use.
const COLORREF kvoColorTable[40] = {
    0x0000FF, 0xFF0000, 0x000000, 0x230DC3, 0x1200E6, 0x1455EA, 0x2DB6F8, 0x00EEFA,
    0x3333FF, 0xFF3333, 0x3F3F3F, 0x00E0DA, 0x1FC38F, 0x3A9100, 0x346900, 0x9AA200,
    0x6666FF, 0xFF6666, 0x808080, 0xE9A000, 0x882A17, 0x611C17, 0x861960, 0x830792,
    0x9999FF, 0xFF9999, 0xBFBFBF, 0x5100D7, 0x7316E6, 0x566A7A, 0x3F4C60, 0x63A0C9,
    0xCCCCFF, 0xFFCCCC, 0xFFFFFF, 0x3461A4, 0x06396A, 0x0F4040, 0x151823, 0xE6E6E6,
};

// Only x is ever changed. With one monitor covering x 0 to 1919, a window 209 wide at x 1850 ends
// at 2058, so it moves to 1920 - 209 = 1711. A corner that lies on some monitor leaves the window
// where it is, and so does an empty list.
QPoint kvoPlacePopup(const QRect& window, const std::vector<QRect>& monitors)
{
    const QPoint corner = window.bottomRight();
    for (const QRect& m : monitors)
        if (m.contains(corner))
            return window.topLeft();
    // The monitor nearest to the window: the least distance between the rectangles.
    const QRect* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& m : monitors) {
        // Each distance is 0 where the two ranges overlap on that axis. The sum of squares is
        // enough for comparing and is held in 64 bits against overflow; on a tie the earlier
        // monitor stays.
        const long long dx = std::max({0, m.left() - window.right(), window.left() - m.right()});
        const long long dy = std::max({0, m.top() - window.bottom(), window.top() - m.bottom()});
        const long long d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = &m;
        }
    }
    if (!nearest)
        return window.topLeft();
    return QPoint(nearest->right() + 1 - window.width(), window.top());
}

kvoColorPopup::kvoColorPopup() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    // Finish and closeEvent delete the popup with deleteLater, so Qt must not delete it on closing
    // as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("色の選択"));
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });
}

kvoColorPopup::~kvoColorPopup() = default;

BOOL kvoColorPopup::Create(int x, int y, kvoFillDraw* fill, kvoColorPicker* picker, const char* customCaption,
                           const char* secondCaption)
{
    m_pPicker = picker;
    m_nPickerId = picker ? picker->GetId() : 0;
    if (fill)
        m_pWorking.reset(fill->Clone());
    m_strCustom = customCaption ? customCaption : "";
    m_strSecond = secondCaption ? secondCaption : "";
    // The size is only provisional, but the position matters: Layout reads it back through pos().
    // The captions must be set by now, since Layout and FindCellForFill use them to tell which
    // text cells exist.
    setGeometry(x, y, 100, 100);
    Layout();
    m_nChosen = FindCellForFill(fill);
    show();
    activateWindow();
    setFocus();
    return TRUE;
}

void kvoColorPopup::Layout()
{
    const int m = m_nMargin;
    // The 5 is the gap after the third column. The defaults give 8 * 25 + 4 + 5 = 209 wide and 5 *
    // 25 + 4 = 129 high before the text row is added.
    int w = m_nColumns * m_nBoxSize + 2 * m + 5;
    int h = m_nRows * m_nBoxSize + 2 * m;
    const QFontMetrics fm(font());
    int tw = 0, th = 0;
    for (const CString* c : {&m_strCustom, &m_strSecond}) {
        const QSize s = fm.size(Qt::TextSingleLine, ToQString(*c));
        tw = std::max(tw, s.width());
        th = std::max(th, s.height());
    }
    tw += 2 * m;
    th += 4 * m + 2;
    if (HasCustom()) {
        w = std::max(w, tw);
        // The stored rectangle starts right at the end of the colour rows; TextCellDrawRect moves
        // it down by two margins for drawing. With text 15 high, th is 25, the cell is 27 high and
        // the popup grows from 129 to 164.
        m_rcCustom = QRect(m, h, w - 2 * m, m + th);
        h += m_rcCustom.height() + 2 * m + 4;
    }
    QRect r(pos(), QSize(w, h));
    std::vector<QRect> monitors;
    for (QScreen* s : QGuiApplication::screens())
        monitors.push_back(s->geometry());
    r.moveTopLeft(kvoPlacePopup(r, monitors));
    setGeometry(r);
}

void kvoColorPopup2::Layout()
{
    kvoColorPopup::Layout();
    if (!HasSecond())
        return;
    // Both text cells share the custom cell's row, half the inner width each.
    const int m = m_nMargin;
    // At a width of 209 each half is 102 wide: the custom cell covers x 2 to 103 and the second
    // cell x 106 to 207.
    const int half = (width() - 2 * m) / 2;
    m_rcCustom.setWidth(half);
    m_rcSecond = m_rcCustom.translated(half + m, 0);
}

// Text cells return the stored rectangle, not the shifted one they are drawn in. An index without
// a cell gives a null rectangle, which DrawCell skips.
QRect kvoColorPopup::GetCellRect(int index) const
{
    if (index == kCustomCell)
        return m_rcCustom;
    if (index == kSecondCell)
        return m_rcSecond;
    if (index < 0 || index >= m_nCount)
        return QRect();
    const int row = index / m_nColumns, col = index % m_nColumns;
    // Columns from the fourth on are moved past the gap. Cell 11 is row 1, column 3, so it starts
    // at x 75 + 2 + 5 = 82 and y 27.
    const int x = col * m_nBoxSize + m_nMargin + (col >= 3 ? 5 : 0);
    return QRect(x, row * m_nBoxSize + m_nMargin, m_nBoxSize, m_nBoxSize);
}

// Finds the cell to mark as chosen when the popup opens. A solid colour must match the table
// exactly: 0x808080 gives cell 18, while a colour not in the table falls to the custom cell, if
// there is one.
int kvoColorPopup::FindCellForFill(kvoFillDraw* fill) const
{
    if (!fill)
        return kNoCell;
    if (fill->GetKind() & 0x640000)
        return HasSecond() ? kSecondCell : kNoCell;
    if (fill->GetKind() & 0x20000) {
        const COLORREF c = static_cast<kvoBrushDraw*>(fill)->GetColor();
        for (int i = 0; i < m_nCount; ++i)
            if (kvoColorTable[i] == c)
                return i;
        return HasCustom() ? kCustomCell : kNoCell;
    }
    return kNoCell;
}

// Makes a cell current, replaces the working fill to match and reports it. The receiver is lent
// the popup's own object, which the next change destroys, so it has to copy what it keeps. kNoCell
// leaves the working fill alone.
void kvoColorPopup::ChangeSelection(int index)
{
    if (index >= m_nCount)
        index = kSecondCell;
    m_nCurrent = index;
    update();
    // The second cell stands for no fill at all. The custom cell holds 0xFF000000 until the colour
    // dialog has supplied a real colour.
    if (index == kSecondCell)
        m_pWorking.reset();
    else if (index == kCustomCell)
        m_pWorking = std::make_unique<kvoBrushDraw>(COLORREF(0xFF000000));
    else if (index >= 0)
        m_pWorking = std::make_unique<kvoBrushDraw>(kvoColorTable[index]);
    if (m_pReceiver && m_pPicker)
        m_pReceiver->Notify(KVO_NOTIFY_COLOR_CHANGE, intptr_t(m_pWorking.get()), m_nPickerId);
}

BOOL kvoColorPopup::OnKeyDown(int key)
{
    const int last = m_nCount - 1;
    // These helpers nest into an order of preference: second(custom(0)) is the second cell, else
    // the custom cell, else colour 0.
    const int cur = m_nCurrent;
    // "the first that exists" of the text cells, then a colour cell.
    auto second = [&](int fallback) { return HasSecond() ? kSecondCell : fallback; };
    auto custom = [&](int fallback) { return HasCustom() ? kCustomCell : fallback; };
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Left: {
        // Forward past the last colour come the text cells, then cell 0;
        // backward past the first, the text cells in the other order.
        const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
        const int step = (key == Qt::Key_Down || key == Qt::Key_Up) ? m_nColumns : 1;
        int next;
        // Forward, the ring runs 39, second cell, custom cell, 0; backward it runs the other way.
        // Left and Right step by 1, Up and Down by a row of 8, and any step that leaves the table
        // enters the text cells: Down from 35 would be 43, so it goes to the second cell if there
        // is one. With nothing current, either direction starts at the text cells.
        if (cur >= 0 && forward)
            next = cur + step <= last ? cur + step : second(custom(0));
        else if (cur >= 0)
            next = cur - step >= 0 ? cur - step : custom(second(last));
        else if (forward)
            next = cur == kCustomCell ? 0 : cur == kSecondCell ? custom(0) : second(custom(0));
        else
            next = cur == kCustomCell ? second(last) : cur == kSecondCell ? last : custom(second(last));
        ChangeSelection(next);
        return TRUE;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        EndSelection(KVO_NOTIFY_COLOR_CHOOSE);
        return TRUE;
    case Qt::Key_Escape:
        EndSelection(KVO_NOTIFY_COLOR_CANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

void kvoColorPopup::OnHover(QPoint client)
{
    const QPoint text = client - QPoint(m_nMargin, m_nMargin);
    // The change is sent only when the pointer enters another cell, otherwise every mouse move
    // would rebuild the working fill and notify the listener.
    if (HasSecond() && m_rcSecond.contains(text)) {
        if (m_nCurrent != kSecondCell)
            ChangeSelection(kSecondCell);
        return;
    }
    if (HasCustom() && m_rcCustom.contains(text)) {
        if (m_nCurrent != kCustomCell)
            ChangeSelection(kCustomCell);
        return;
    }
    // A point over no cell, such as the gap after the third column, falls through and keeps the
    // last current cell.
    for (int i = 0; i < m_nCount; ++i)
        if (GetCellRect(i).contains(client)) {
            if (i != m_nCurrent)
                ChangeSelection(i);
            return;
        }
}

void kvoColorPopup::OnActivateApp(BOOL active)
{
    // The popup's own colour dialog must not count as leaving the application, hence m_bModal; a
    // popup that has ended must not end twice.
    if (!active && !m_bModal && !m_bEnded)
        EndSelection(KVO_NOTIFY_COLOR_CANCEL);
}

BOOL kvoColorPopup::RunColorDialog(QWidget* owner)
{
    ColorDialogCall call;
    call.owner = owner;
    call.initial = 0xFFFFFF;
    // The dialog starts from the picker's fill, because making the custom cell current has already
    // replaced the working one. A fill that is not a solid brush, or none, starts it at white.
    if (m_pPicker && m_pPicker->GetFill() && (m_pPicker->GetFill()->GetKind() & 0x20000))
        call.initial = static_cast<kvoBrushDraw*>(m_pPicker->GetFill())->GetColor();
    call.flags = CC_FULLOPEN | CC_ANYCOLOR;
    m_bModal = TRUE;
    COLORREF chosen = 0;
    // The leading :: selects the free function; without it the name would find this member.
    const BOOL ok = ::RunColorDialog(call, &chosen);
    m_bModal = FALSE;
    if (ok)
        m_pWorking = std::make_unique<kvoBrushDraw>(chosen);
    return ok;
}

void kvoColorPopup::EndSelection(UINT code)
{
    if (m_bEnded)
        return;
    // Choosing the custom cell is not yet an answer: the dialog is asked first, and refusing it
    // turns the choice into a cancel. With no cell current, a choice sends the copy of the fill
    // that the popup was opened with.
    if (code == KVO_NOTIFY_COLOR_CHOOSE && m_nCurrent == kCustomCell) {
        QPointer<kvoColorPopup> self(this);
        // The dialog belongs to the picker's window; the popup waits, disabled.
        setEnabled(false);
        const BOOL ok = RunColorDialog(m_pPicker ? m_pPicker->window() : static_cast<QWidget*>(this));
        if (!self)
            return;
        setEnabled(true);
        if (!ok)
            code = KVO_NOTIFY_COLOR_CANCEL;
    }
    Finish(code, TRUE);
}

void kvoColorPopup2::EndSelection(UINT code)
{
    if (m_bEnded)
        return;
    // Transparent is sent as a choice with a NULL value, which kvoColorPicker2::SetFill takes as
    // having no fill.
    if (code == KVO_NOTIFY_COLOR_CHOOSE && m_nCurrent == kSecondCell) {
        m_pWorking.reset();
        if (m_pPicker)
            m_pPicker->update();
        Finish(code, FALSE);
        return;
    }
    if (code == KVO_NOTIFY_COLOR_CHOOSE && m_nCurrent == kCustomCell) {
        QPointer<kvoColorPopup> self(this);
        // Here the popup itself owns the dialog and stays enabled, unlike in the base class.
        const BOOL ok = RunColorDialog(this);
        if (!self)
            return;
        if (!ok)
            code = KVO_NOTIFY_COLOR_CANCEL;
    }
    Finish(code, TRUE);
}

void kvoColorPopup::Finish(UINT code, BOOL withValue)
{
    // Set before the notice, so that anything the listener does which would end the popup again
    // finds it already ended.
    m_bEnded = TRUE;
    // The receiver gets a separate clone, which is deleted as soon as the call returns; a listener
    // that keeps the pointer would be left with a dangling one.
    kvoFillDraw* value = withValue && m_pWorking ? m_pWorking->Clone() : nullptr;
    QPointer<kvoColorPopup> self(this);
    if (m_pReceiver && m_pPicker)
        m_pReceiver->Notify(code, intptr_t(value), m_nPickerId);
    delete value;
    // The listener may have deleted the popup during the notice, so members are touched again only
    // if it still exists.
    if (!self)
        return;
    hide();
    // Deletion waits for the event loop, because this usually runs inside one of the popup's own
    // event handlers.
    deleteLater();
}

// --- input -------------------------------------------------------------------------

void kvoColorPopup::mouseMoveEvent(QMouseEvent* event)
{
    OnHover(event->position().toPoint());
}

void kvoColorPopup::mousePressEvent(QMouseEvent*)
{
    // A press outside does not close the popup by itself: the release ends it.
}

void kvoColorPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release anywhere inside chooses the current cell, even if the pointer is over none at that
    // moment; outside, it cancels.
    EndSelection(rect().contains(event->position().toPoint()) ? KVO_NOTIFY_COLOR_CHOOSE : KVO_NOTIFY_COLOR_CANCEL);
}

void kvoColorPopup::keyPressEvent(QKeyEvent* event)
{
    if (!OnKeyDown(event->key()))
        QWidget::keyPressEvent(event);
}

void kvoColorPopup::closeEvent(QCloseEvent* event)
{
    // Closed from outside (the window system, the application quitting): a
    // cancel. A modal dialog shown over the popup also closes it; the
    // popup then waits for the dialog's answer.
    if (!m_bEnded && !m_bModal) {
        // Does the work of Finish for a cancel, but without hide(), since the close already under
        // way takes the popup off the screen.
        m_bEnded = TRUE;
        kvoFillDraw* value = m_pWorking ? m_pWorking->Clone() : nullptr;
        if (m_pReceiver && m_pPicker)
            m_pReceiver->Notify(KVO_NOTIFY_COLOR_CANCEL, intptr_t(value), m_nPickerId);
        delete value;
        deleteLater();
    }
    QWidget::closeEvent(event);
}

// --- drawing -----------------------------------------------------------------------

void kvoColorPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kvoSysColor::BtnFace);
    if (HasCustom())
        DrawCell(&p, kCustomCell);
    for (int i = 0; i < m_nCount; ++i)
        DrawCell(&p, i);
    if (HasSecond())
        DrawCell(&p, kSecondCell);
    // The outer edge goes on after the cells, so their background fills cannot cover it.
    kvoDrawEdge(&p, rect(), TRUE);
    // The separator stands in the middle of the gap: the third column ends at x 76, the fourth
    // starts at 82, and the line is at 75 + 2 + 2 = 79.
    const int x = 3 * m_nBoxSize + m_nMargin + 2;
    p.fillRect(QRect(QPoint(x, 5), QPoint(x, height() - 36)), QColor(0xA0, 0xA0, 0xA0));
}

void kvoColorPopup::DrawTextCell(QPainter* p, int index, const QRect& stored, const CString& caption)
{
    const QRect r = TextCellDrawRect(stored);
    p->fillRect(r, kvoSysColor::BtnFace);
    // Being current wins over being chosen: the current cell has a raised edge, while a chosen
    // cell that is not current has a sunken edge and a lighter face.
    const bool chosenOnly = index == m_nChosen && index != m_nCurrent;
    p->fillRect(r.adjusted(1, 1, -1, -1), chosenOnly ? kvoSysColor::Light3D : kvoSysColor::BtnFace);
    if (index == m_nCurrent)
        kvoDrawEdge(p, r, TRUE);
    else if (index == m_nChosen)
        kvoDrawEdge(p, r, FALSE);
    p->setPen(kvoSysColor::BtnText);
    p->setFont(font());
    p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, ToQString(caption));
    if (HasSecond()) {
        // A dark line with a light one below it forms a groove between the colours and the text
        // row. It lies at the top of the stored rectangle, above the shifted cells, so their fills
        // do not erase it. With halves of 102 it is 196 long, from x 6.
        const int len = m_rcCustom.width() + m_rcSecond.width() - 4 * m_nMargin;
        const int x = m_rcCustom.left() + 2 * m_nMargin;
        p->fillRect(QRect(x, m_rcCustom.top(), len, 1), kvoSysColor::BtnShadow);
        p->fillRect(QRect(x, m_rcCustom.top() + 1, len, 1), kvoSysColor::Highlight3D);
    }
}

void kvoColorPopup::DrawCell(QPainter* p, int index)
{
    if (index == kCustomCell) {
        DrawTextCell(p, index, m_rcCustom, m_strCustom);
        return;
    }
    if (index == kSecondCell) {
        DrawTextCell(p, index, m_rcSecond, m_strSecond);
        return;
    }
    const QRect r = GetCellRect(index);
    if (r.isNull())
        return;
    const bool chosenOnly = index == m_nChosen && index != m_nCurrent;
    p->fillRect(r, chosenOnly ? kvoSysColor::Highlight3D : kvoSysColor::BtnFace);
    if (index == m_nCurrent)
        kvoDrawEdge(p, r, TRUE);
    else if (index == m_nChosen)
        kvoDrawEdge(p, r, FALSE);
    // The margin plus 1 leaves room for the two-pixel edge around the swatch: a cell of 25 gets a
    // swatch of 19. The outline adds one pixel on the right and bottom, which the last adjustment
    // takes off again.
    const int in = m_nMargin + 1;
    const QRect swatch = r.adjusted(in, in, -in, -in);
    p->setPen(QPen(kvoSysColor::BtnShadow, 0));
    p->setBrush(kvoToQColor(kvoColorTable[index]));
    p->drawRect(swatch.adjusted(0, 0, -1, -1));
}
