/*
 * Turns a dragged rectangle into a banner after asking for its text style in a dialog.
 * CreateObject starts from the style of the factory's banner prototype, lets the dialog edit a
 * copy, and builds the object only on OK. The accepted style is written back to the prototype, so
 * the next banner starts from it; cancelling leaves the prototype as it was.
 */
#include "drawing/view/kvo2DBannerTool.h"

#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/MessageBox.h"
#include "platform/textdraw/BannerParam.h"

#include <QRect>

kvo2DBannerTool::kvo2DBannerTool(kvoView* view)
    : kvoRectTool(view, KVO_TOOL_BANNER, KVO_DRAG_CREATE_BANNER, "タイトルの作成")
{
}

BOOL kvo2DBannerTool::CreateObject(const POINT* corner1, const POINT* corner2)
{
    RECT r;
    if (!m_pView || !CreationRect(corner1, corner2, 1, &r) || !CurrentPage())
        return FALSE;
    // The mouse is let go before the dialog opens, so the view does not hold on to its input.
    m_pView->ReleaseMouseCapture();
    kvoGraphicObject* proto = kvoObjectFactory::GetInstance()->FindPrototype(KVO_KIND_BANNER);
    kvo2DBannerDraw* protoDraw = proto ? dynamic_cast<kvo2DBannerDraw*>(proto->GetFillDraw()) : nullptr;
    kvoBannerParam style;
    if (protoDraw)
        style = *protoDraw->GetStyle();
    style.SyncPointers();
    // Not wider than high: vertical writing.
    style.horizontal = int64_t(r.right) - r.left > int64_t(r.bottom) - r.top ? 1 : 0;

    BOOL positionLock = FALSE;
    if (GetShellServices()->RunBannerDialog(nullptr, &style, &positionLock) != IDOK) {
        // Erases the rubber band; the release then selects what lies there.
        RECT pixels = r;
        // The rectangle is logical while invalidation takes pixels; two extra pixels on each side
        // cover the band's edge.
        m_pView->LogicalToDeviceRect(&pixels);
        m_pView->InvalidateDeviceRect(QRect(QPoint(pixels.left - 2, pixels.top - 2),
                                            QPoint(pixels.right + 2, pixels.bottom + 2)));
        return FALSE;
    }
    style.SyncPointers();
    auto* banner = new kvo2DBanner(&r, m_pView->GetViewport(), &style, 0x311);
    if (protoDraw)
        protoDraw->SetStyle(&style);
    // The lock is added to the existing flags before AddCreated, so the banner is handed over
    // already locked.
    if (positionLock)
        banner->SetFlags(banner->GetFlags() | KVO_LOCKED);
    return AddCreated(banner, TRUE);
}

HCURSOR kvo2DBannerTool::GetCursor(const POINT* logical)
{
    return CreationCursor(logical, kvoResource::CursorRect, FALSE);
}
