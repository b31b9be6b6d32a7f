/*
 * Sets up a rectangle with no frame line whose fill is a banner painter. The constructor given a
 * style makes the painter at once, while the one given only a viewport leaves the fill unset for
 * Read to follow.
 */
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoKinds.h"

#include "drawing/model/kvo2DBannerDraw.h"

kvo2DBanner::kvo2DBanner(const RECT* frame, kvoViewport* owner, const kvoBannerParam* style, DWORD flags)
    : kvoRect(frame, owner, flags)
{
    m_dwKind |= KVO_KIND_BANNER_BIT;
    m_lineDraw.CopyFrom(kvoNoLine);
    m_bFreeResize = TRUE;
    SetStyle(style);
}

kvo2DBanner::kvo2DBanner(kvoViewport* owner) : kvoRect()
{
    m_pViewport = owner;
    m_dwKind |= KVO_KIND_BANNER_BIT;
    m_lineDraw.CopyFrom(kvoNoLine);
    m_bFreeResize = TRUE;
}

kvo2DBanner::kvo2DBanner(const kvo2DBanner& other) : kvoRect()
{
    CopyFrom(other);
    m_frameOutline.Copy(other.m_frameOutline);
    m_pViewport = other.m_pViewport;
    m_bFreeResize = TRUE;
}

kvo2DBanner::~kvo2DBanner() = default;

BOOL kvo2DBanner::SetStyle(const kvoBannerParam* style)
{
    SetFillDraw(new kvo2DBannerDraw(style));
    return TRUE;
}

kvo2DBannerDraw* kvo2DBanner::GetBannerDraw() const
{
    // NULL when there is no fill or the fill is another kind of painter, so callers must test the
    // result.
    return dynamic_cast<kvo2DBannerDraw*>(m_pFillDraw);
}

kvoGraphicObject* kvo2DBanner::Clone()
{
    return new kvo2DBanner(*this);
}

BOOL kvo2DBanner::Read(CFile* file, kvoFileHeader* header)
{
    return kvoRect::Read(file, header);
}

BOOL kvo2DBanner::Write(CFile* file, kvoFileHeader* header)
{
    return kvoGraphicObject::Write(file, header);
}
