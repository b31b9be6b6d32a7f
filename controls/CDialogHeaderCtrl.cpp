/*
 * Paints a dialog's header band and places its optional link. The setters store title, text and
 * icon and ask for a repaint; paintEvent then hands a device context to Draw, which lays
 * everything out from the two margins and the widget's current size. SetLink works differently: it
 * computes the link's rectangle once, at the time of the call, so the header must already have its
 * place and size inside the parent. The link is a child of that parent, yet the header's
 * destructor deletes it.
 */
#include "controls/CDialogHeaderCtrl.h"

#include "controls/CURLLNKButton.h"
#include "controls/ControlPaint.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/SysColors.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <cstring>

namespace {

void MakeHeaderFont(CFont* font, int weight)
{
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfWeight = weight;
    lf.lfCharSet = 128;
    lf.lfQuality = 2;
    lf.lfPitchAndFamily = 17;
    const CString face = "ＭＳ Ｐゴシック"_sj;
    // The zeroed structure keeps the name terminated, since at most LF_FACESIZE - 1 bytes are
    // copied.
    std::strncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    font->CreateFontIndirect(&lf);
}

// Takes the pictures from the current Qt style. An id not listed gives a null icon, which Draw
// skips.
QIcon SystemIcon(UINT id)
{
    QStyle* style = QApplication::style();
    switch (id) {
    case IDI_HAND: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case IDI_QUESTION: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case IDI_EXCLAMATION: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case IDI_ASTERISK: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default: return QIcon();
    }
}

} // namespace

CDialogHeaderCtrl::CDialogHeaderCtrl(QWidget* parent) : QWidget(parent)
{
    MakeHeaderFont(&m_fontTitle, 700);
    MakeHeaderFont(&m_fontText, 400);
    // Qt no longer erases the background, so Draw has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CDialogHeaderCtrl::~CDialogHeaderCtrl()
{
    delete m_pLink;
}

void CDialogHeaderCtrl::SetTitle(const CString& title)
{
    m_strTitle = title;
    setAccessibleName(ToQString(title));
    update();
}

void CDialogHeaderCtrl::SetText(const CString& text)
{
    m_strText = text;
    m_paragraph.SetText(text);
    setAccessibleDescription(ToQString(text));
    update();
}

void CDialogHeaderCtrl::SetIcon(UINT systemIconId)
{
    m_icon = systemIconId ? SystemIcon(systemIconId) : QIcon();
    update();
}

void CDialogHeaderCtrl::SetLink(QWidget* parent, const CString& caption, const CString& tip, const CString& url)
{
    if (!parent)
        return;
    m_strLinkCaption = caption;
    m_strLinkTip = tip;
    m_strLinkURL = url;
    // The one-pixel image only gives the context something to measure on. With a text height of 12
    // the link starts at x = 50 + 8 = 58 and y = 5 + 12 + 19 = 36 from the header's corner.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc;
    dc.CreateForImage(&scratch);
    CFont font;
    MakeFontOf(this->font(), &font);
    dc.SelectObject(&font);
    const int h = dc.GetTextExtent(" ", 1).cy;
    const QPoint topLeft = mapTo(parent, QPoint(0, 0));
    const QRect r(topLeft + QPoint(m_nLeftMargin + 8, m_nTopMargin + h + 19),
                  topLeft + QPoint(width() - 1, height() - 1));
    // A second call replaces the link, so a pointer kept from GetLink ends here.
    delete m_pLink;
    m_pLink = new CURLLNKButton(parent);
    SetDlgCtrlID(m_pLink, IDC_HEADER_LINK);
    m_pLink->setGeometry(r);
    m_pLink->CreateFonts();
    m_pLink->SetWindowText(caption);
    m_pLink->SetTooltipText(tip);
    m_pLink->SetURL(url);
    m_pLink->SetTooltipText(tip);
    m_pLink->SizeToContent();
    m_pLink->show();
}

void CDialogHeaderCtrl::Draw(CDC* dc)
{
    const int cx = width(), cy = height();
    // The fill that follows covers all of this frame but its last row: at height 60 it paints rows
    // 0 to 58 and leaves the shadow in row 59. The extra 2 in the width pushes the right edge out
    // of view.
    Draw3dRect(dc, 0, 0, cx + 2, cy, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    dc->FillSolidRect(0, 0, cx + 2, cy - 1, GetSysColor(COLOR_WINDOW));
    if (!m_icon.isNull()) {
        // The icon is painted straight onto the context's image by a second painter, so earlier
        // drawing has to be finished first.
        dc->Flush();
        if (QImage* target = dc->RasterTarget()) {
            QPainter p(target);
            m_icon.paint(&p, QRect(5, 5, 32, 32));
        }
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    CFont* old = dc->SelectObject(&m_fontTitle);
    dc->TextOut(m_nLeftMargin + 2, m_nTopMargin, m_strTitle);
    dc->SelectObject(&m_fontText);
    m_paragraph.SetPosition(m_nLeftMargin, m_nTopMargin + 11);
    m_paragraph.SetWidth(cx - m_nLeftMargin - 1);
    m_paragraph.SetHeight(cy - m_nTopMargin);
    m_paragraph.Draw(dc);
    dc->SelectObject(old);
}

void CDialogHeaderCtrl::paintEvent(QPaintEvent*)
{
    PaintThroughDC(this, [this](CDC& dc) { Draw(&dc); });
}
