/*
 * Manages the record that a banner is drawn from, which owns its pen, its brush and two strings.
 * The setters for colour and style read the current description, change one field and build a new
 * object from it, so a pen or brush pointer fetched earlier is dead afterwards. face and text
 * point into the owned strings, so SyncPointers has to run after those change.
 */
#include "platform/textdraw/BannerParam.h"

#include "platform/gdi/GdiObjects.h"

#include <cmath>

namespace {

// A COLORREF holds red in its lowest byte, so this is pure red.
constexpr COLORREF kDefaultColour = 0x0000FF;

LOGPEN DefaultLogPen()
{
    LOGPEN lp;
    lp.lopnStyle = PS_SOLID;
    lp.lopnWidth = POINT{1, 0};
    lp.lopnColor = kDefaultColour;
    return lp;
}

LOGBRUSH DefaultLogBrush()
{
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = kDefaultColour;
    lb.lbHatch = 0;
    return lb;
}

} // namespace

kvoBannerParam::kvoBannerParam()
    : ownText("タイトル"_sj), ownFace("ＭＳ Ｐゴシック"_sj)
{
    SetPen(nullptr);
    SetBrush(nullptr);
    SyncPointers();
}

// The default constructor runs first, so the assignment finds a complete record whose pen and
// brush it can delete.
kvoBannerParam::kvoBannerParam(const kvoBannerParam& src) : kvoBannerParam()
{
    *this = src;
}

kvoBannerParam::~kvoBannerParam()
{
    Clear();
}

kvoBannerParam& kvoBannerParam::operator=(const kvoBannerParam& src)
{
    // Clearing first would delete the pen and brush we are about to copy.
    if (&src == this)
        return *this;
    // CopyFrom and Clear leave these two colours alone, so they are copied here; a direct call of
    // CopyFrom keeps the target's own.
    textColor = src.textColor;
    shadowColor = src.shadowColor;
    CopyFrom(&src);
    return *this;
}

// Leaves pen, brush, face and text null, not at the constructor's defaults. The getters still work
// then, since they answer with the default pen and brush.
BOOL kvoBannerParam::Clear()
{
    delete pen;
    delete brush;
    dc = nullptr;
    face = nullptr;
    horizontal = shadow = shape = style = rotation = 0;
    rect = RECT{};
    pen = nullptr;
    brush = nullptr;
    text = nullptr;
    ownText.Empty();
    ownFace.Empty();
    return TRUE;
}

BOOL kvoBannerParam::CopyFrom(const kvoBannerParam* src)
{
    if (!src)
        return FALSE;
    if (src == this)
        return TRUE;
    // Copied by value, so that each record builds and deletes its own pen and brush. The device
    // context is merely borrowed: its pointer is copied and never deleted here.
    LOGPEN lp = src->CurrentLogPen();
    LOGBRUSH lb = src->CurrentLogBrush();
    Clear();
    dc = src->dc;
    horizontal = src->horizontal;
    shadow = src->shadow;
    shape = src->shape;
    style = src->style;
    rotation = src->rotation;
    rect = src->rect;
    // The owned strings are what gets copied: if src->text or src->face was pointed elsewhere, the
    // copy does not follow it.
    ownText = src->ownText;
    ownFace = src->ownFace;
    SyncPointers();
    SetPen(&lp);
    SetBrush(&lb);
    return TRUE;
}

kvoBannerParam* kvoBannerParam::SyncPointers()
{
    face = ownFace.GetString();
    text = ownText.GetString();
    return this;
}

void kvoBannerParam::SetAngle(double degrees)
{
    // trunc first: the remainder of a double would keep the fraction.
    double t = std::trunc(degrees);
    // NaN and infinity have no integer value to convert to, so they count as no rotation.
    if (!std::isfinite(t)) {
        rotation = 0;
        return;
    }
    // Angles of damaged files past any whole turn count: their exact
    // remainder keeps them in range of the integer arithmetic below.
    if (std::fabs(t) >= 1e15)
        t = std::fmod(t, 360.0);
    const long long whole = static_cast<long long>(t);
    // Adding a turn before the remainder brings small negative angles round: -90.7 is cut to -90,
    // becomes 270 and is stored as 2700 tenths.
    rotation = int(((whole + 360) % 360) * 10);
}

void kvoBannerParam::SetPen(const LOGPEN* lp)
{
    // Null asks for the default pen: solid, 1 wide.
    LOGPEN use = lp ? *lp : DefaultLogPen();
    delete pen;
    pen = new CPen;
    pen->CreatePenIndirect(&use);
}

void kvoBannerParam::SetBrush(const LOGBRUSH* lb)
{
    LOGBRUSH use = lb ? *lb : DefaultLogBrush();
    delete brush;
    brush = new CBrush;
    brush->CreateBrushIndirect(&use);
}

LOGPEN kvoBannerParam::CurrentLogPen() const
{
    // The defaults stand when there is no pen or it has no handle, so SetPenColor on a cleared
    // record yields a solid pen in the new colour.
    LOGPEN lp = DefaultLogPen();
    if (pen && pen->GetSafeHandle())
        pen->GetLogPen(&lp);
    return lp;
}

LOGBRUSH kvoBannerParam::CurrentLogBrush() const
{
    LOGBRUSH lb = DefaultLogBrush();
    if (brush && brush->GetSafeHandle())
        brush->GetLogBrush(&lb);
    return lb;
}

void kvoBannerParam::SetPenColor(COLORREF color)
{
    LOGPEN lp = CurrentLogPen();
    lp.lopnColor = color;
    SetPen(&lp);
}

void kvoBannerParam::SetPenStyle(int penStyle)
{
    LOGPEN lp = CurrentLogPen();
    lp.lopnStyle = UINT(penStyle);
    SetPen(&lp);
}

void kvoBannerParam::SetBrushColor(COLORREF color)
{
    LOGBRUSH lb = CurrentLogBrush();
    lb.lbColor = color;
    SetBrush(&lb);
}

void kvoBannerParam::SetBrushStyle(int brushStyle)
{
    LOGBRUSH lb = CurrentLogBrush();
    lb.lbStyle = UINT(brushStyle);
    SetBrush(&lb);
}

COLORREF kvoBannerParam::GetPenColor() const
{
    return CurrentLogPen().lopnColor;
}

COLORREF kvoBannerParam::GetBrushColor() const
{
    return CurrentLogBrush().lbColor;
}

BOOL kvoBannerParam::IsPenNull() const
{
    // Masked because the style word can also carry end cap and join bits. A missing pen reads as
    // the solid default, hence not null, so callers must test the pointer themselves.
    return (CurrentLogPen().lopnStyle & PS_STYLE_MASK) == PS_NULL;
}

BOOL kvoBannerParam::IsBrushNull() const
{
    return CurrentLogBrush().lbStyle == BS_NULL;
}
