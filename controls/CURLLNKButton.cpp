/*
 * A button drawn as link text that opens its target through ShellOpen. A mouse click arrives by
 * the clicked signal and Enter by the key release; both end in OpenLink. Hover and visited flags,
 * set by the enter, leave and open steps, choose font and colour in DrawItem. CreateFonts has to
 * run before SizeToContent has an effect or the link colours appear.
 */
#include "controls/CURLLNKButton.h"

#include "controls/ControlPaint.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/WaitCursor.h"

#include <QKeyEvent>

#include <cstring>

namespace {

void MakeLinkFont(CFont* font, bool underline)
{
    LOGFONTA lf{};
    lf.lfHeight = 12;
    lf.lfCharSet = 128;
    lf.lfOutPrecision = 4;
    lf.lfQuality = 2;
    lf.lfUnderline = underline ? 1 : 0;
    const CString face = "ＭＳ Ｐゴシック"_sj;
    // The zeroed structure keeps its last byte, so a name cut at LF_FACESIZE - 1 is still
    // terminated.
    std::strncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    font->CreateFontIndirect(&lf);
}

} // namespace

CURLLNKButton::CURLLNKButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &CURLLNKButton::OpenLink);
}

CURLLNKButton::~CURLLNKButton() = default;

void CURLLNKButton::CreateFonts()
{
    m_pFontNormal = std::make_unique<CFont>();
    MakeLinkFont(m_pFontNormal.get(), false);
    m_pFontUnderline = std::make_unique<CFont>();
    MakeLinkFont(m_pFontUnderline.get(), true);
}

void CURLLNKButton::SetWindowText(const CString& text)
{
    m_text = text;
    setAccessibleName(ToQString(text));
    update();
}

// The caption doubles as the address when m_strURL is empty; the prefix goes before either one.
CString CURLLNKButton::Target() const
{
    return m_strPrefix + (m_strURL.IsEmpty() ? m_text : m_strURL);
}

void CURLLNKButton::SetTooltipText(const CString& text)
{
    if (!m_pToolTip) {
        m_pToolTip = std::make_unique<CToolTipCtrlEx>();
        m_pToolTip->Create(this);
        // The tip stays inactive until the mouse enters the button.
        m_pToolTip->Activate(FALSE);
    }
    // The fallback is worked out now, so a later change of caption or address needs another call
    // to reach the tip.
    const CString tip = text.IsEmpty() ? Target() : text;
    CString ignored;
    // The tool is registered once under id 1; later calls change only its text. Being a rectangle
    // tool, it leaves the accessible name alone.
    if (!m_pToolTip->GetText(&ignored, this, 1))
        m_pToolTip->AddTool(this, tip, RECT{0, 0, width(), height()}, 1);
    m_pToolTip->UpdateTipText(tip, this, 1);
    setToolTip(ToQString(tip));
}

void CURLLNKButton::SizeToContent()
{
    if (!m_pFontUnderline)
        return;
    // Measuring needs a DC but draws nothing, so a one-pixel image will do.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc;
    dc.CreateForImage(&scratch);
    dc.SelectObject(m_pFontUnderline.get());
    RECT r{0, 0, width(), height()};
    dc.DrawText(m_text, &r, DT_CALCRECT | DT_SINGLELINE);
    // The present width is a ceiling: in a button 200 wide, text of 80 shrinks it to 80, while
    // text of 250 leaves it at 200. The height always follows the text.
    resize(std::min(int(r.right - r.left), width()), r.bottom - r.top);
    // The tip's rectangle has a fixed size of its own and must be moved along with the button's.
    if (m_pToolTip)
        m_pToolTip->SetToolRect(this, 1, RECT{0, 0, width(), height()});
}

void CURLLNKButton::OpenLink()
{
    // The key handler calls this directly, without the button's own click logic.
    if (!isEnabled())
        return;
    {
        CWaitCursor wait;
        if (!ShellOpen(Target()))
            emit openFailed(GetDlgCtrlID(this));
    }
    m_bVisited = TRUE;
    m_bHover = FALSE;
    update();
}

void CURLLNKButton::DrawItem(CDC* dc)
{
    RECT item{0, 0, width(), height()};
    dc->FillSolidRect(&item, m_crBackground);
    if (hasFocus())
        dc->DrawFocusRect(&item);
    CFont* old = nullptr;
    // A disabled link, or one without fonts, keeps the DC's own font; old then stays null and
    // nothing is put back.
    if (m_pFontNormal && m_pFontUnderline) {
        if (isEnabled()) {
            old = dc->SelectObject(m_bHover ? m_pFontUnderline.get() : m_pFontNormal.get());
            // Hover wins over visited: a visited link under the mouse shows m_crHover.
            dc->SetTextColor(m_bHover ? m_crHover : m_bVisited ? m_crVisited : m_crLink);
        } else {
            dc->SetTextColor(m_crDisabled);
        }
    }
    dc->SetBkColor(m_crBackground);
    dc->SetBkMode(OPAQUE);
    dc->DrawText(m_text, &item, DT_SINGLELINE);
    if (old)
        dc->SelectObject(old);
}

void CURLLNKButton::paintEvent(QPaintEvent*)
{
    PaintThroughDC(this, [this](CDC& dc) { DrawItem(&dc); });
}

void CURLLNKButton::enterEvent(QEnterEvent* event)
{
    m_bHover = TRUE;
    if (m_pToolTip)
        m_pToolTip->Activate(TRUE);
    update();
    QAbstractButton::enterEvent(event);
}

void CURLLNKButton::leaveEvent(QEvent* event)
{
    m_bHover = FALSE;
    if (m_pToolTip)
        m_pToolTip->Activate(FALSE);
    update();
    QAbstractButton::leaveEvent(event);
}

// The focus rectangle is drawn only with focus, so losing it needs a repaint.
void CURLLNKButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

// These keys are swallowed so that QAbstractButton does not start a press of its own; Enter acts
// on release and Space does nothing.
void CURLLNKButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void CURLLNKButton::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        OpenLink();
        return;
    default:
        QAbstractButton::keyReleaseEvent(event);
    }
}
