#pragma once

// The title banner: a rectangle without a frame line whose whole look is its
// fill, a banner painter.

#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoKinds.h"

class kvoBannerParam;
class kvo2DBannerDraw;

// The kind bit a banner adds to the rectangle's kind word.

class kvo2DBanner : public kvoRect {
public:
    kvo2DBanner(const RECT* frame, kvoViewport* owner, const kvoBannerParam* style, DWORD flags);
    // The object reader's constructor: no corners and no fill yet.
    explicit kvo2DBanner(kvoViewport* owner);
    kvo2DBanner(const kvo2DBanner& other);

    // A new banner painter of style (the default style for NULL).
    BOOL SetStyle(const kvoBannerParam* style);
    // The painter, when the fill is one.
    kvo2DBannerDraw* GetBannerDraw() const;

    ~kvo2DBanner() override;
    kvoGraphicObject* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
};
