/*
 * Paints the banner and stores its style as a record. Paint lends m_style the resolved text and
 * the DC for a single drawing call and then puts the stored text back, so the style must not be
 * used elsewhere in between. Whenever ownText has been replaced, SyncPointers is called before the
 * style is used again. Write and Read have to agree on one order: fixed words, two strings, then
 * the colours that the file version includes.
 */
#include "drawing/model/kvo2DBannerDraw.h"

#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoPropertyDataServices.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/io/CFile.h"
#include "platform/textdraw/TextDrawParams.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// With 4 words for the pen and 3 for the brush, the fixed part after the kind word is 21 words, or
// 84 bytes.
constexpr int kStyleWords = 14;


// A string stored with its terminator: the length, then length + 1 bytes of
// which the first length count. Checked against what the file still holds.
BOOL ReadTerminatedString(CFile* file, CString& out)
{
    uint32_t length = 0;
    BYTE raw[4];
    if (file->Read(raw, 4) != 4)
        return FALSE;
    length = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
    if (int32_t(length) < 0)
        return FALSE;
    out.Empty();
    // An empty string is the length alone, without a terminator byte, just as
    // WriteTerminatedString leaves it.
    if (length == 0)
        return TRUE;
    // Held against the bytes left before the buffer is allocated. The smaller of length and
    // position is subtracted, so a position past the end gives 0.
    const ULONGLONG left = file->GetLength() - std::min(file->GetLength(), file->GetPosition());
    if (ULONGLONG(length) + 1 > left)
        return FALSE;
    std::string bytes(size_t(length) + 1, '\0');
    if (file->Read(bytes.data(), length + 1) != length + 1)
        return FALSE;
    // Cuts off the terminator, which was read only to move past it.
    bytes.resize(length);
    out = CString(std::move(bytes));
    return TRUE;
}

void WriteTerminatedString(CFile* file, const CString& s)
{
    const uint32_t n = uint32_t(s.GetLength());
    const BYTE raw[4] = {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
    file->Write(raw, 4);
    // "AB" takes 4 + 3 bytes: the length 2, the two characters and the terminator.
    if (n)
        file->Write(s.GetString(), n + 1);
}

} // namespace

kvo2DBannerDraw::kvo2DBannerDraw(const kvoBannerParam* style)
{
    m_dwKind = KVO_BANNERDRAW_KIND;
    SetStyle(style);
}

kvo2DBannerDraw::kvo2DBannerDraw(const kvo2DBannerDraw& other) : kvoFillDraw(other)
{
    m_style = other.m_style;
}

kvo2DBannerDraw::~kvo2DBannerDraw() = default;

BOOL kvo2DBannerDraw::SetStyle(const kvoBannerParam* style)
{
    // A null style is refused and leaves the present one in place.
    if (!style)
        return FALSE;
    m_style = *style;
    return TRUE;
}

kvoFillDraw* kvo2DBannerDraw::Clone()
{
    return new kvo2DBannerDraw(*this);
}

RECT kvo2DBannerDraw::GetDrawRect(const RECT& bounds, BOOL horizontal)
{
    if (horizontal)
        return bounds;
    // The frame turned a quarter about its centre, in whole units: a turn
    // through sine and cosine would shift the edges by a unit.
    const int64_t cx = (int64_t(bounds.left) + bounds.right) / 2;
    // Bounds of (0, 0, 100, 40) have their centre at (50, 20) and become (30, -30, 70, 70): 40
    // wide, 100 high, about the same centre.
    const int64_t cy = (int64_t(bounds.top) + bounds.bottom) / 2;
    const int64_t x1 = cx - (bounds.bottom - cy), x2 = cx - (bounds.top - cy);
    const int64_t y1 = cy + (bounds.left - cx), y2 = cy + (bounds.right - cx);
    return RECT{LONG(std::min(x1, x2)), LONG(std::min(y1, y2)), LONG(std::max(x1, x2)), LONG(std::max(y1, y2))};
}

void kvo2DBannerDraw::Paint(CDC* dc, kvoGraphicObject* banner)
{
    if (!dc || !banner)
        return;
    kvoPropertyDataServices* data = GetPropertyDataServices();
    // Keeps the text with its placeholders, because ownText holds the resolved text while drawing.
    CString stored = m_style.ownText;
    if (!stored.IsEmpty()) {
        CString shown = data->ResolveUserInfoPlaceholder(stored);
        // A company field left empty still gets its banner drawn.
        if (shown.IsEmpty())
            shown = CString(' ');
        m_style.ownText = data->ResolveLinkPlaceholder(shown, TRUE);
    }

    const BOOL printing = dc->IsPrinting();
    // The state is saved only when not printing; the matching RestoreDC below depends on the same
    // test.
    const int saved = printing ? 0 : dc->SaveDC();
    m_style.dc = dc;
    dc->SetTextColor(m_style.textColor);
    m_style.SetAngle(banner->GetRotationAngle());

    RECT bounds;
    banner->GetBoundRect(&bounds);
    m_style.rect = GetDrawRect(bounds, m_style.horizontal != 0);

    const int mapMode = dc->GetMapMode();
    const CPoint windowOrg = dc->GetWindowOrg();
    const CPoint viewportOrg = dc->GetViewportOrg();
    int flags = 0;
    if (m_style.IsPenNull())
        flags |= textdraw::kBannerNoOutline;
    if (m_style.IsBrushNull())
        flags |= textdraw::kBannerNoFill;
    qelDrawBanner(m_style.SyncPointers(), m_style.shadowColor, flags);
    // Mapping mode and origins are put back by hand, since the printing path has no saved state to
    // return to.
    dc->SetMapMode(mapMode);
    dc->SetWindowOrg(windowOrg);
    dc->SetViewportOrg(viewportOrg);
    if (!printing)
        dc->RestoreDC(saved);
    // The style must not hold on to a DC that belongs to the caller.
    m_style.dc = nullptr;

    // A link-file token keeps the value it was drawn with in its brackets.
    if (!stored.IsEmpty())
        stored = data->ResolveLinkPlaceholder(stored, FALSE);
    // The placeholders return to the style, so the next Paint resolves them afresh and Write does
    // not store the resolved text in their place.
    m_style.ownText = std::move(stored);
    m_style.SyncPointers();
}

// --- record ---------------------------------------------------------------------

BOOL kvo2DBannerDraw::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    const kvoBannerParam& s = m_style;
    // A cleared style has no pen or brush; it is stored as having none.
    LOGPEN pen;
    if (s.pen && s.pen->GetSafeHandle())
        s.pen->GetLogPen(&pen);
    else
        pen.lopnStyle = PS_NULL;
    LOGBRUSH brush;
    if (s.brush && s.brush->GetSafeHandle())
        s.brush->GetLogBrush(&brush);
    else
        brush.lbStyle = BS_NULL;
    // The pointer fields carry no meaning in the file and are written as 0,
    // so that a record written twice is the same.
    const uint32_t words[1 + kStyleWords + 4 + 3] = {
        m_dwKind,
        0,
        0,
        uint32_t(s.horizontal),
        uint32_t(s.shadow),
        uint32_t(s.shape),
        uint32_t(s.style),
        uint32_t(s.rotation),
        uint32_t(s.rect.left),
        uint32_t(s.rect.top),
        uint32_t(s.rect.right),
        uint32_t(s.rect.bottom),
        0,
        0,
        0,
        pen.lopnStyle,
        uint32_t(pen.lopnWidth.x),
        uint32_t(pen.lopnWidth.y),
        pen.lopnColor,
        brush.lbStyle,
        brush.lbColor,
        uint32_t(brush.lbHatch),
    };
    try {
        // The array starts with the kind word, which Read does not read, so each index here is one
        // higher than in Read: horizontal is words[3] here and w[2] there.
        WriteWords(file, words, int(std::size(words)));
        WriteTerminatedString(file, TextForRecord(s.ownText));
        WriteTerminatedString(file, s.ownFace);
        const int version = HeaderVersion(header);
        const uint32_t colours[2] = {s.textColor, s.shadowColor};
        // The text colour comes before the shadow colour, each under its own version test. Read
        // has to use the same tests in the same order, or whatever follows the record is misread.
        if (version >= KVO_VERSION_COLOURS)
            WriteWords(file, &colours[0], 1);
        if (version >= KVO_VERSION_CURRENT)
            WriteWords(file, &colours[1], 1);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvo2DBannerDraw::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        // Starts behind the kind word, which the caller must already have consumed.
        uint32_t w[kStyleWords + 4 + 3];
        CString text, face;
        if (!ReadWords(file, w, int(std::size(w))) || !ReadTerminatedString(file, text) ||
            !ReadTerminatedString(file, face))
            return FALSE;
        const int version = HeaderVersion(header);
        // Older files keep the colours a new banner has.
        uint32_t textColour = m_style.textColor, shadowColour = m_style.shadowColor;
        if (version >= KVO_VERSION_COLOURS && !ReadWords(file, &textColour, 1))
            return FALSE;
        if (version >= KVO_VERSION_CURRENT && !ReadWords(file, &shadowColour, 1))
            return FALSE;

        // Everything has been read by now, so a short or refused record returns with the style
        // unchanged. The colours were taken before Clear for the same reason: an older file
        // supplies none.
        kvoBannerParam& s = m_style;
        s.Clear();
        s.horizontal = int(w[2]);
        s.shadow = int(w[3]);
        s.shape = int(w[4]);
        s.style = int(w[5]);
        s.rotation = int(w[6]);
        // Converted through int to bring back the sign: 0xFFFFFFF6 becomes -10.
        s.rect = RECT{LONG(int(w[7])), LONG(int(w[8])), LONG(int(w[9])), LONG(int(w[10]))};
        LOGPEN pen;
        pen.lopnStyle = w[14];
        pen.lopnWidth = POINT{LONG(int(w[15])), LONG(int(w[16]))};
        pen.lopnColor = w[17];
        s.SetPen(&pen);
        LOGBRUSH brush;
        brush.lbStyle = w[18];
        brush.lbColor = w[19];
        // Widened through int, so a negative value keeps its sign where intptr_t has 64 bits.
        brush.lbHatch = intptr_t(int(w[20]));
        s.SetBrush(&brush);
        s.ownText = std::move(text);
        s.ownFace = std::move(face);
        s.textColor = textColour;
        s.shadowColor = shadowColour;
        // Called last, after the text and face have moved into the style.
        s.SyncPointers();
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}
