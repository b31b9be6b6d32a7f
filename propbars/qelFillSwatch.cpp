/*
 * Paints a clone of a fill inside a black frame, and makes the fill widget for the bars. SetFill
 * replaces the clone and requests a repaint; paintEvent renders it through a CDC into an image
 * first. CreateFillSwatch calls whichever factory SetFillSwatchFactory last installed.
 */
#include "propbars/qelFillSwatch.h"

#include "drawing/model/kvoFillDraw.h"
#include "platform/gdi/CDC.h"
#include "propbars/qelFillSelectCtrl.h"

#include <QPainter>

namespace {

// The bars get the swatch with its palette unless a test puts in its own.
qelFillSwatch* NewPaletteSwatch(QWidget* parent) { return new qelFillSelectCtrl(parent); }

qelFillSwatchFactory g_factory = &NewPaletteSwatch;

} // namespace

qelFillSwatch::qelFillSwatch(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("塗りつぶし"));
    setToolTip(accessibleName());
}

qelFillSwatch::~qelFillSwatch() = default;

void qelFillSwatch::SetFill(const kvoFillDraw* fill)
{
    // Clone is not const in the model, though it changes nothing.
    m_pFill.reset(fill ? const_cast<kvoFillDraw*>(fill)->Clone() : nullptr);
    update();
}

void qelFillSwatch::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    if (m_pFill) {
        CDC dc;
        dc.CreateForImage(&image);
        // QRect's right() and bottom() are inclusive and RECT's are exclusive: at a width of 40,
        // inner runs from 2 to 37 and the RECT ends at 38.
        const RECT r{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1};
        m_pFill->FillRect(&dc, &r);
        dc.Flush();
    }
    QPainter p(this);
    p.drawImage(0, 0, image);
    p.setPen(Qt::black);
    if (!m_pFill)
        p.drawText(inner, Qt::AlignCenter, QStringLiteral("透明"));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

qelFillSwatchFactory SetFillSwatchFactory(qelFillSwatchFactory factory)
{
    qelFillSwatchFactory old = g_factory;
    g_factory = factory ? factory : &NewPaletteSwatch;
    // The built-in factory is reported as NULL, so handing the result back in restores the
    // previous state.
    return old == &NewPaletteSwatch ? nullptr : old;
}

qelFillSwatch* CreateFillSwatch(QWidget* parent) { return g_factory(parent); }
