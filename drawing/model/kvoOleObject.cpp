/*
 * Ties a page rectangle to an OLE item that the document holds, and draws a dotted, labelled frame
 * for it. The page object keeps only an index and a document pointer and looks the item up when
 * needed, so both must be set before it can draw. In the other direction, an item's change notices
 * resize and repaint the page object it points to. Extents arrive in 0.01 mm and are converted
 * once, on their way into the frame.
 */
#include "drawing/model/kvoOleObject.h"

#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoReadTrace.h"
#include "drawing/model/kvoRecordWords.h"
#include "drawing/model/kvoShellServices.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr DWORD kObjectFlags = 0x311;
// Bit 0x1: never rotated.
constexpr int kOleOption = 3;
constexpr RECT kDefaultFrame{0, 0, 800, 500};

// 0.01 mm of a server's extent to the page's 0.1 mm.
LONG ToPageUnits(LONG himetric)
{
    // Integer division drops the remainder: 2549 becomes 254.
    return himetric / 10;
}

} // namespace

// --- the client item -------------------------------------------------------------

kvoOleItem::kvoOleItem(kvoDocument* container, kvoOleObject* object) : m_pObject(object), m_pDocument(container) {}

kvoOleItem::~kvoOleItem() = default;

BOOL kvoOleItem::GetExtent(SIZE* out) const
{
    // On FALSE the caller's SIZE is left as it was, so the result must be checked before using it.
    if (!m_hasExtent || !out)
        return FALSE;
    *out = m_extent;
    return TRUE;
}

void kvoOleItem::SetExtent(const SIZE& extent)
{
    m_extent = extent;
    m_hasExtent = TRUE;
}

BOOL kvoOleItem::UpdateExtent()
{
    SIZE extent;
    if (!m_pObject || !GetExtent(&extent))
        return FALSE;
    // An extent of 8000 x 5000 is 800 x 500 on the page; a frame starting at (100, 200) then ends
    // at (900, 700). An equal size returns early, sparing the recalculation.
    const LONG cx = ToPageUnits(extent.cx), cy = ToPageUnits(extent.cy);
    RECT bounds;
    m_pObject->GetBoundRect(&bounds);
    if (bounds.right - bounds.left == cx && bounds.bottom - bounds.top == cy)
        return FALSE;
    RECT frame;
    m_pObject->GetFrameRect(&frame);
    const RECT sized{frame.left, frame.top, frame.left + cx, frame.top + cy};
    m_pObject->SetFrameRect(&sized);
    m_pObject->Recalc();
    return TRUE;
}

// A change of content or state may alter the size, so the extent is applied before repainting.
// Closing does so only when m_bResizeOnClose is set, but repaints in either case. A new aspect
// only repaints, and saving or renaming leaves the page as it is.
void kvoOleItem::OnChange(OLE_NOTIFICATION code, DWORD)
{
    if (!m_pObject)
        return;
    switch (code) {
    case OLE_CHANGED:
    case OLE_CHANGED_STATE:
        UpdateExtent();
        m_pObject->Invalidate();
        break;
    case OLE_CLOSED:
        if (m_bResizeOnClose)
            UpdateExtent();
        m_bOpen = 0;
        m_pObject->Invalidate();
        break;
    case OLE_CHANGED_ASPECT:
        m_pObject->Invalidate();
        break;
    case OLE_SAVED:
    case OLE_RENAMED:
        break;
    }
}

// --- the page object -------------------------------------------------------------

kvoOleObject::kvoOleObject(const RECT* rect, int itemIndex, kvoViewport* owner, kvoDocument* doc)
    : kvoSimpleRect(rect, owner, kObjectFlags), m_nItemIndex(itemIndex), m_pDocument(doc)
{
    // The base constructor is not told the kind, so it is set here once the base is built.
    m_dwKind = KIND;
    m_nOption = kOleOption;
}

kvoOleObject::kvoOleObject(int itemIndex, kvoViewport* owner, kvoDocument* doc)
    : kvoOleObject(&kDefaultFrame, itemIndex, owner, doc)
{
}

// Copies the index and the document pointer but creates no item; neither copy owns what it refers
// to.
kvoOleObject::kvoOleObject(const kvoOleObject& other)
    : kvoSimpleRect(other),
      m_nReserved1(other.m_nReserved1),
      m_nReserved2(other.m_nReserved2),
      m_nItemIndex(other.m_nItemIndex),
      m_pDocument(other.m_pDocument)
{
    m_dwKind = KIND;
}

kvoOleObject::~kvoOleObject() = default;

kvoGraphicObject* kvoOleObject::Clone()
{
    return new kvoOleObject(*this);
}

void kvoOleObject::Recalc()
{
    // Names kvoRect's version directly, so one in kvoSimpleRect would not be run.
    kvoRect::Recalc();
}

kvoOleItem* kvoOleObject::GetOleItem() const
{
    // Looked up on each call and not kept, so a new index or document takes effect at once.
    return m_pDocument ? m_pDocument->GetOleItem(m_nItemIndex) : nullptr;
}

void kvoOleObject::SetSizeFromItem(kvoOleItem* item)
{
    SIZE extent;
    if (!item || !item->GetExtent(&extent))
        return;
    // Unlike UpdateExtent, this gives up the present position: the frame starts at (0, 0) again.
    const RECT rc{0, 0, ToPageUnits(extent.cx), ToPageUnits(extent.cy)};
    SetFrameRect(&rc);
    Recalc();
}

void kvoOleObject::DrawItem(CDC* dc)
{
    RECT frame;
    GetFrameRect(&frame);
    // Over the object's own outline, whatever its line style.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CPen pen;
    pen.CreatePen(PS_DOT, 0, RGB(0x60, 0x60, 0x60));
    CPen* oldPen = dc->SelectObject(&pen);
    // The empty brush leaves what the base class drew inside the frame visible.
    HGDIOBJ oldBrush = dc->SelectObject(GetStockObject(NULL_BRUSH));
    dc->Rectangle(&frame);
    dc->SelectObject(oldBrush);
    // The old pen goes back before the local one is destroyed, since a GDI object must not be
    // deleted while selected. The font below follows the same rule.
    dc->SelectObject(oldPen);

    // The label fits the frame: its nine character widths within the
    // width, a third of the height, 5 mm at most.
    const LONG w = frame.right - frame.left, h = frame.bottom - frame.top;
    // A frame of 800 x 500 gives min(50, 166, 88) = 50, one of 90 x 60 gives 10. Narrower than 9
    // or lower than 3 units gives 0, and the label is left out.
    const int height = int(std::min<LONG>({50, h / 3, w / 9}));
    if (height >= 1) {
        static const CString label = "OLE オブジェクト"_sj;
        CFont font;
        // A negative height asks for the character height itself, without the font's internal
        // leading.
        font.CreateFont(-height, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "ＭＳ Ｐゴシック"_sj);
        CFont* oldFont = dc->SelectObject(&font);
        const COLORREF oldColour = dc->SetTextColor(RGB(0x60, 0x60, 0x60));
        dc->DrawText(label, &frame, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc->SetTextColor(oldColour);
        dc->SelectObject(oldFont);
    }
    dc->SetBkMode(oldMode);
}

void kvoOleObject::OnDraw(CDC* dc)
{
    // Without an item nothing is drawn, not even the frame.
    if (!dc || !IsShown() || !IsBodyVisible(dc) || !GetOleItem())
        return;
    // The handles must be visible before the base class draws; OnDrawContent leaves them alone, as
    // pictures and output need only the content.
    for (kvoHandle* h : m_frameHandles)
        if (h)
            h->SetFlags(h->GetFlags() | KVO_VISIBLE);
    kvoSimpleRect::OnDraw(dc);
    DrawItem(dc);
}

void kvoOleObject::OnDrawContent(CDC* dc)
{
    if (!dc || !IsShown() || !IsBodyVisible(dc) || !GetOleItem())
        return;
    kvoSimpleRect::OnDrawContent(dc);
    DrawItem(dc);
}

BOOL kvoOleObject::HitTestInside(int x, int y)
{
    if (!IsShown())
        return FALSE;
    const POINT p{x, y};
    // The whole area inside the outline counts as a hit; without an outline there is none.
    kvoGeometryData* outline = GetShapeOutline();
    return outline && outline->PtInPolygon(&p);
}

// The numbered log lines show how far a record got: 2 follows the frame, 3 to 5 the three ints, 6
// an exception. Fields read before a failure keep their new values, so a caller should discard the
// object on FALSE, as ReadObjectData does.
BOOL kvoOleObject::Read(CFile* file, kvoFileHeader* header)
{
    kvoShellServices* shell = GetShellServices();
    shell->WriteLog("kvoOleObject::Read 0");
    if (!file) {
        shell->WriteLog("kvoOleObject::Read 1");
        return FALSE;
    }
    try {
        // A frame that could not be read leaves the ints that follow it
        // somewhere in the middle of the record.
        if (!kvoRect::Read(file, header))
            return FALSE;
        shell->WriteLog("kvoOleObject::Read 2");
        kvoReadTrace trace(this, file, "reserved");
        m_nReserved1 = ReadInt32(file);
        shell->WriteLog("kvoOleObject::Read 3");
        m_nReserved2 = ReadInt32(file);
        shell->WriteLog("kvoOleObject::Read 4");
        trace.Field("item index");
        m_nItemIndex = ReadInt32(file);
        shell->WriteLog("kvoOleObject::Read 5");
    } catch (CException&) {
        shell->WriteLog("kvoOleObject::Read 6");
        return FALSE;
    }
    // Set again after the base class has read its part, so the kind is right whatever that left in
    // the field.
    m_dwKind = KIND;
    shell->WriteLog("kvoOleObject::Read 7");
    return TRUE;
}

BOOL kvoOleObject::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (!kvoGraphicObject::Write(file, header))
            return FALSE;
        // Read takes these three ints in this order, so the two must change together. A failure
        // here can leave part of the record in the file.
        WriteInt32(file, m_nReserved1);
        WriteInt32(file, m_nReserved2);
        WriteInt32(file, m_nItemIndex);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
