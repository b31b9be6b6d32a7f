#pragma once

// The title-banner painter: the fill of a banner, holding its whole style
// and drawing it in one call of the text library.

#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoLibrary.h"
#include "platform/textdraw/BannerParam.h"

// Kind word of the banner painter's record.
constexpr DWORD KVO_BANNERDRAW_KIND = KVO_FILL_BASE | KVO_FILL_BANNER;

class kvo2DBannerDraw : public kvoFillDraw {
public:
    // style NULL: the default style.
    explicit kvo2DBannerDraw(const kvoBannerParam* style = nullptr);
    kvo2DBannerDraw(const kvo2DBannerDraw& other);

    ~kvo2DBannerDraw() override;
    // The banner in the object's bounds (turned a quarter for vertical
    // writing), placeholders in its text resolved.
    void Paint(CDC* dc, kvoGraphicObject* banner) override;
    kvoFillDraw* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

    // The style = *style; FALSE for NULL.
    BOOL SetStyle(const kvoBannerParam* style);
    kvoBannerParam* GetStyle() { return &m_style; }
    const kvoBannerParam* GetStyle() const { return &m_style; }

    // The rectangle the library is handed for a banner's bounds: vertical
    // writing exchanges width and height about the same centre.
    static RECT GetDrawRect(const RECT& bounds, BOOL horizontal);


private:
    kvoBannerParam m_style;
};
