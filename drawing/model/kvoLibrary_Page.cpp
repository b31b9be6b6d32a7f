/*
 * Keeps a canvas with one page showing when undo hides or revives pages. Both callbacks ignore
 * objects that are not pages of a canvas, and both show the page when the canvas counts a single
 * one. Otherwise hiding looks for a replacement, and reviving gives way to a page already showing.
 */
#include "drawing/model/kvoLibrary.h"

#include "drawing/model/kvoCanvas.h"

namespace {

BOOL IsLive(kvoGraphicObject* o)
{
    return o && (o->GetFlags() & KVO_LIVE);
}

// The canvas of a page handed to a callback; NULL for anything else.
kvoCanvas* CanvasOfPage(kvoGraphicObject* object)
{
    if (!object || object->GetKind() != KVO_KIND_PAPER)
        return nullptr;
    kvoGraphicObject* parent = object->GetParent();
    return parent && (parent->GetKind() & KVO_KIND_CANVAS_BIT) ? static_cast<kvoCanvas*>(parent) : nullptr;
}

void Show(kvoGraphicObject* o)
{
    o->SetFlags(o->GetFlags() | KVO_VISIBLE);
}

} // namespace

void kvoLibrary::OnPageHidden(kvoGraphicObject* object, int)
{
    kvoCanvas* canvas = CanvasOfPage(object);
    if (!canvas)
        return;
    if (canvas->GetPageCount() == 1) {
        Show(canvas->GetPage(0));
        return;
    }
    if (canvas->GetCurrentPage())
        return;
    // No page is current, so the nearest live child after the hidden one is shown or, failing
    // that, the nearest before it.
    const int at = canvas->IndexOfChild(object);
    const int n = canvas->GetChildCount();
    for (int i = at + 1; i < n; ++i)
        if (IsLive(canvas->GetChild(i))) {
            Show(canvas->GetChild(i));
            return;
        }
    for (int i = at - 1; i >= 0; --i)
        if (IsLive(canvas->GetChild(i))) {
            Show(canvas->GetChild(i));
            return;
        }
}

void kvoLibrary::OnPageRevived(kvoGraphicObject* object, int)
{
    kvoCanvas* canvas = CanvasOfPage(object);
    if (!canvas)
        return;
    if (canvas->GetPageCount() == 1) {
        Show(canvas->GetPage(0));
        return;
    }
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
        kvoGraphicObject* other = canvas->GetChild(i);
        // Another live child is already showing, so the revived page is hidden; without one its
        // flags stay as they are.
        if (other && other != object && other->HasFlags(KVO_VISIBLE | KVO_LIVE)) {
            object->SetFlags(object->GetFlags() & ~KVO_VISIBLE);
            return;
        }
    }
}
