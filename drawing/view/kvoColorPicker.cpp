// The colour picker buttons: a swatch of the fill, a drop arrow, and the
// notices between popup, picker and listener.
#include "drawing/view/kvoColorPicker.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/view/kvoColorDrawing.h"
#include "platform/gdi/CDC.h"
#include "resources/view/ViewIds.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

// The classic metrics: edges of 2 pixels, scroll thumbs of 17.
constexpr int kEdge = 2;
constexpr int kThumb = 17;

} // namespace

// Turns the untyped value back into a fill and hands it to the picker's matching handler. Other
// codes are ignored, and the result is 0 in every case.
int kvoEventReceive::Notify(UINT code, intptr_t value, UINT)
{
    if (!m_pPicker)
        return 0;
    auto* fill = reinterpret_cast<kvoFillDraw*>(value);
    switch (code) {
    case KVO_NOTIFY_COLOR_CHANGE:
        m_pPicker->OnPopupChange(fill);
        break;
    case KVO_NOTIFY_COLOR_CHOOSE:
        m_pPicker->OnPopupChoose(fill);
        break;
    case KVO_NOTIFY_COLOR_CANCEL:
        m_pPicker->OnPopupCancel(fill);
        break;
    default:
        break;
    }
    return 0;
}

kvoColorPicker::kvoColorPicker(QWidget* parent)
    : QAbstractButton(parent), m_pFill(std::make_unique<kvoBrushDraw>(kvoFromQColor(kvoSysColor::BtnFace))),
      m_plainColor(kvoFromQColor(kvoSysColor::BtnText)), m_strCustomCaption("色の作成..."_sj)
{
    setAccessibleName(QStringLiteral("色"));
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
    resize(0, 0);
    SetWindowSize();
}

kvoColorPicker::~kvoColorPicker() = default;

kvoColorPicker2::kvoColorPicker2(QWidget* parent) : kvoColorPicker(parent)
{
    // The base constructor has already made a button-face brush; dropping it gives the "no fill"
    // state that this kind shows as transparent.
    m_pFill.reset();
    m_strCustomCaption = "色の作成"_sj;
}

BOOL kvoColorPicker::Create(DWORD, const RECT& rect, QWidget* parent, UINT id)
{
    if (!parent)
        return FALSE;
    setParent(parent);
    m_nId = id;
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    SetWindowSize();
    show();
    return TRUE;
}

// Fixes the height and computes the arrow from the current width, so it has to run again after the
// width changes. With a width of 0, a is 17, the button becomes 38 by 21 and the arrow spans x 19
// to 36, right edge excluded. The height given to Create is replaced here too.
void kvoColorPicker::SetWindowSize()
{
    const int a = std::max({kThumb, 5 * kEdge});
    const int w = std::max(2 * (a + kEdge), width());
    const int h = a + 2 * kEdge;
    setMinimumSize(2 * (a + kEdge), h);
    resize(w, h);
    m_rcArrow = RECT{w - a - kEdge, kEdge, w - kEdge, h - kEdge};
}

COLORREF kvoColorPicker::GetColor() const
{
    if (m_nMode == 1)
        return m_plainColor;
    // The kind bit is tested before the cast: only a solid brush has one colour to return, and
    // other fills give 0.
    if (m_pFill && (m_pFill->GetKind() & 0x20000))
        return static_cast<kvoBrushDraw*>(m_pFill.get())->GetColor();
    return 0;
}

void kvoColorPicker::SetColor(COLORREF color)
{
    // In fill mode the colour travels as a brush on the stack, which is enough because SetFill
    // stores a clone.
    if (m_nMode == 2) {
        kvoBrushDraw brush(color);
        SetFill(&brush);
        return;
    }
    m_plainColor = color;
    repaint();
}

void kvoColorPicker::SetFill(kvoFillDraw* fill)
{
    if (!fill) {
        m_pFill = std::make_unique<kvoBrushDraw>(COLORREF(0));
        return;
    }
    // The clone is made before reset() deletes the old fill, so passing the picker's own fill
    // works.
    m_pFill.reset(fill->Clone());
    repaint();
}

void kvoColorPicker2::SetFill(kvoFillDraw* fill)
{
    if (fill)
        m_pFill.reset(fill->Clone());
    else
        m_pFill.reset();
    repaint();
}

void kvoColorPicker::SetPlainColor(COLORREF color)
{
    m_plainColor = color;
    repaint();
}

void kvoColorPicker::SetMode(int mode)
{
    m_nMode = mode;
    update();
}

// --- popup and notices ---------------------------------------------------------------

void kvoColorPicker::Notify(UINT code, kvoFillDraw* value)
{
    // Without a parent or a listener the notice is dropped. The listener gets the picker's id, so
    // it can tell several pickers apart.
    if (parentWidget() && m_pListener)
        m_pListener->Notify(code, intptr_t(value), m_nId);
}

kvoColorPopup* kvoColorPicker::OpenPopup(QPoint at)
{
    auto* popup = new kvoColorPopup;
    popup->Create(at.x(), at.y(), m_pFill.get(), this, m_strCustomCaption.GetString(), nullptr);
    return popup;
}

kvoColorPopup* kvoColorPicker2::OpenPopup(QPoint at)
{
    auto* popup = new kvoColorPopup2;
    popup->Create(at.x(), at.y(), m_pFill.get(), this, m_strCustomCaption.GetString(), CString("透明"_sj).GetString());
    return popup;
}

void kvoColorPicker::OnClicked()
{
    m_bPopupOpen = TRUE;
    // The popup opens with its top-left corner at the button's bottom-left corner, in screen
    // coordinates. Its receiver is set only after Create has run, so laying out and showing the
    // popup sends no notices.
    m_popup = OpenPopup(mapToGlobal(QPoint(0, height())));
    if (m_popup)
        m_popup->SetReceiver(&m_receive);
    // This notice carries a COLORREF instead of a fill, so it goes straight to the listener and
    // not through the picker's own Notify.
    if (parentWidget() && m_pListener)
        m_pListener->Notify(KVO_NOTIFY_POPUP_OPEN, intptr_t(GetColor()), m_nId);
    update();
}

void kvoColorPicker::OnPopupChange(kvoFillDraw* value)
{
    // Without live update the swatch keeps its fill while the user moves over the cells; the
    // listener hears of each change either way.
    if (m_bLiveUpdate)
        SetFill(value);
    Notify(KVO_NOTIFY_COLOR_CHANGE, value);
    update();
}

void kvoColorPicker::OnPopupChoose(kvoFillDraw* value)
{
    // The picker's state and fill are brought up to date before the notices, so a listener that
    // asks the picker already sees the new choice. The closing CHANGE also serves listeners that
    // handle no other code. The value belongs to the popup, hence the copy made by SetFill.
    m_bPopupOpen = FALSE;
    SetFill(value);
    Notify(KVO_NOTIFY_POPUP_CLOSE, value);
    Notify(KVO_NOTIFY_COLOR_CHOOSE, value);
    Notify(KVO_NOTIFY_COLOR_CHANGE, value);
}

void kvoColorPicker::OnPopupCancel(kvoFillDraw* value)
{
    m_bPopupOpen = FALSE;
    update();
    Notify(KVO_NOTIFY_POPUP_CLOSE, value);
    Notify(KVO_NOTIFY_COLOR_CANCEL, value);
}

// --- drawing -----------------------------------------------------------------------

void kvoColorPicker::DrawSwatch(QImage* image, const QRect& inner)
{
    if (!isEnabled() || !m_pFill) {
        QPainter(image).fillRect(inner, kvoSysColor::BtnFace);
    } else {
        CDC dc;
        dc.CreateForImage(image);
        // RECT excludes its right and bottom edges while QRect's right() and bottom() are the last
        // pixels inside, hence the + 1.
        const RECT r{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1};
        m_pFill->FillRect(&dc, &r);
        dc.Flush();
    }
    if (text().isEmpty())
        return;
    QPainter p(image);
    p.setFont(font());
    // Disabled text is drawn twice, a light copy one pixel down and right and then a grey one over
    // it, which gives an engraved look.
    if (!isEnabled()) {
        p.setPen(kvoSysColor::Highlight3D);
        p.drawText(inner.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, text());
        p.setPen(kvoSysColor::BtnShadow);
    } else {
        // The marker value 0xFF000000 is drawn as black.
        const COLORREF c = m_plainColor == 0xFF000000 ? 0 : m_plainColor;
        p.setPen(kvoToQColor(c));
    }
    p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void kvoColorPicker2::DrawSwatch(QImage* image, const QRect& inner)
{
    // An enabled picker with a fill shows the fill alone and returns before the caption is drawn.
    if (isEnabled() && m_pFill) {
        CDC dc;
        dc.CreateForImage(image);
        const RECT r{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1};
        m_pFill->FillRect(&dc, &r);
        dc.Flush();
        return;
    }
    QPainter p(image);
    p.fillRect(inner, isEnabled() ? kvoSysColor::Window : kvoSysColor::BtnFace);
    p.setFont(font());
    p.setPen(isEnabled() ? kvoSysColor::WindowText : kvoSysColor::GrayText);
    p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("透明"));
}

void kvoColorPicker::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    // The arrow stays pushed in after the mouse button is up, for as long as the popup is open.
    const bool selected = isDown() || m_bPopupOpen;
    const QRect arrow(QPoint(m_rcArrow.left, m_rcArrow.top), QPoint(m_rcArrow.right - 1, m_rcArrow.bottom - 1));
    {
        // The braces end this painter before DrawSwatch opens its own: a QImage takes only one
        // active QPainter at a time.
        QPainter p(&image);
        p.fillRect(image.rect(), kvoSysColor::BtnFace);
        kvoDrawEdge(&p, image.rect(), FALSE);
        // The drop arrow: a scroll-down button, pushed while the popup is open.
        p.fillRect(arrow, kvoSysColor::BtnFace);
        kvoDrawEdge(&p, arrow, !selected);
        const QPoint c = arrow.center() + (selected ? QPoint(1, 1) : QPoint(0, 0));
        QPolygon tri;
        tri << QPoint(c.x() - 3, c.y() - 1) << QPoint(c.x() + 3, c.y() - 1) << QPoint(c.x(), c.y() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? kvoSysColor::BtnText : kvoSysColor::BtnShadow);
        p.drawPolygon(tri);
    }
    // The swatch gets what is left of the arrow. In a button 100 wide the arrow covers x 81 to 97
    // and the swatch x 2 to 80.
    const QRect inner(QPoint(kEdge, kEdge), QPoint(arrow.left() - 1, height() - kEdge - 1));
    DrawSwatch(&image, inner);
    if (hasFocus()) {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        // An outline drawn by drawRect reaches one pixel past the rectangle on the right and
        // bottom, so 2 is taken off there against 1 at the top left, leaving an even gap.
        p.drawRect(inner.adjusted(1, 1, -2, -2));
    }
    QPainter(this).drawImage(0, 0, image);
}
