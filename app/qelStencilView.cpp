/*
 * Shows the separated picture of an edit view and lets the user choose how it is output. The
 * separation settings and bitmaps belong to m_pEditView; this widget changes a setting, has the
 * bitmaps rebuilt and then repaints. Painting fetches the current preview each time and scales it
 * into the rectangle from PreviewRect(). Without an edit view the setters do nothing,
 * ChooseOutput() returns FALSE and only the background is drawn.
 */
#include "app/qelStencilView.h"

#include "app/CdlgSelectOutput.h"
#include "app/qelView.h"
#include "output/CTwoColorSeparator.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColors.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>

qelStencilView::qelStencilView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stencilView"));
    setAccessibleName(QStringLiteral("2色・単色出力"));
    // paintEvent() covers the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void qelStencilView::SetSeparationColors(int output, int mode, int colour1)
{
    if (!m_pEditView)
        return;
    m_pEditView->SetSeparationValues(output, mode, colour1);
    // The rebuild must follow the new values and precede update(), or the repaint would show the
    // old separation.
    m_pEditView->RebuildSeparationBitmaps();
    update();
}

void qelStencilView::SetPage(int page)
{
    if (!m_pEditView)
        return;
    m_pEditView->SetSeparationPage(page);
    m_pEditView->RebuildSeparationBitmaps();
    update();
}

// Returns FALSE when the user cancels, and TRUE also when the mode leaves nothing to ask.
BOOL qelStencilView::ChooseOutput()
{
    if (!m_pEditView)
        return FALSE;
    const int mode = m_pEditView->GetSeparationMode();
    CBitmap *preview = nullptr, *plate2 = nullptr, *plate1 = nullptr;
    if (mode == CTwoColorSeparator::kTwoColor) {
        // The thumbnails show each image as it would print.
        const int output = m_pEditView->GetSeparationOutput();
        m_pEditView->SetSeparationOutput(CTwoColorSeparator::kAsPrinted);
        m_pEditView->RebuildSeparationBitmaps();
        // The second plate comes before the first in this argument list; the dialog takes plate1
        // as the red plate and plate2 as the base.
        m_pEditView->GetSeparationBitmaps(&preview, &plate2, &plate1);
        CdlgSelectOutputStencil dialog(window());
        dialog.m_pPreview = preview;
        dialog.m_pRedPlate = plate1;
        dialog.m_pBasePlate = plate2;
        const int answer = dialog.DoModal();
        // Cancelling restores the earlier output. The rebuild is needed in both cases, since the
        // bitmaps were last made for the thumbnails.
        m_pEditView->SetSeparationOutput(answer == IDOK ? dialog.m_nSelect : output);
        m_pEditView->RebuildSeparationBitmaps();
        update();
        return answer == IDOK;
    }
    if (mode != CTwoColorSeparator::kSingleColor)
        return TRUE;
    // Output that is already black has no monochrome alternative to offer.
    if (m_pEditView->GetSeparationColour1() == CTwoColorSeparator::kBlack)
        return TRUE;
    CBitmap* monochrome = nullptr;
    m_pEditView->GetSeparationBitmaps(&preview, nullptr, nullptr);
    m_pEditView->GetMonochromeBitmap(&monochrome);
    CdlgSelectOutputSingle dialog(window());
    dialog.m_pPreview = preview;
    dialog.m_pMonochrome = monochrome;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    if (dialog.m_nSelect == 1)
        m_pEditView->SetSeparationColour1(CTwoColorSeparator::kBlack);
    return TRUE;
}

// Leaves a tenth of the client free on each side, then fits and centres the picture. A 1000 x 800
// client leaves 800 x 640; a 400 x 300 picture is limited by the width at factor 2 and lands at
// (100, 100, 900, 700).
CRect qelStencilView::PreviewRect(CSize client, CSize picture)
{
    const int mx = client.cx / 10, my = client.cy / 10;
    const int w = client.cx - 2 * mx, h = client.cy - 2 * my;
    if (w <= 0 || h <= 0 || picture.cx <= 0 || picture.cy <= 0)
        return CRect(0, 0, 0, 0);
    const double rx = double(w) / picture.cx, ry = double(h) / picture.cy;
    // The smaller factor wins so that the picture fits both ways. In the same client a 300 x 400
    // picture is limited by the height at 1.6, giving a width of 480 from x = 260.
    if (ry <= rx) {
        const int pw = int(picture.cx * ry);
        const int left = mx + (w - pw) / 2;
        return CRect(left, my, left + pw, my + h);
    }
    const int ph = int(picture.cy * rx);
    const int top = my + (h - ph) / 2;
    return CRect(mx, top, mx + w, top + ph);
}

void qelStencilView::OnDraw(CDC* dc)
{
    const CSize client(width(), height());
    dc->FillSolidRect(0, 0, client.cx, client.cy, GetSysColor(COLOR_BTNFACE));
    CBitmap* preview = nullptr;
    if (!m_pEditView || !m_pEditView->GetSeparationBitmaps(&preview, nullptr, nullptr) || !preview)
        return;
    const CSize size = preview->GetSize();
    // With one pixel cut from each edge, a picture this small would have nothing left to draw.
    if (size.cx <= 2 || size.cy <= 2)
        return;
    const CRect to = PreviewRect(client, size);
    if (to.IsRectEmpty())
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(preview);
    const int oldMode = dc->SetStretchBltMode(HALFTONE);
    // The picture's outermost pixels stay out: its edge would show as a line.
    dc->StretchBlt(to.left, to.top, to.Width(), to.Height(), &memory, 1, 1, size.cx - 2, size.cy - 2, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
    // The preview must be deselected before the memory DC goes away, because the bitmap is used
    // again after this paint.
    memory.SelectObject(old);
}

void qelStencilView::paintEvent(QPaintEvent*)
{
    QImage picture(size(), QImage::Format_RGB32);
    if (picture.isNull())
        return;
    {
        // The inner scope ends the DC's use of the image before the image is drawn on the widget.
        CDC dc;
        if (!dc.CreateForImage(&picture))
            return;
        OnDraw(&dc);
        dc.Flush();
    }
    QPainter(this).drawImage(0, 0, picture);
}
