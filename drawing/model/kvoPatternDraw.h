#pragma once

// Fill with a small two-colour pattern tile from the global pattern list,
// recoloured (black pixels in the foreground, white in the background) and
// repeated over the region. Tiles keep their screen size on paper.

#include "drawing/model/kvoBrushDraw.h"

#include <memory>

class CDib;
class CDibImage;
class kvoImageList;

class kvoPatternDraw : public kvoBrushDraw {
public:
    kvoPatternDraw();
    kvoPatternDraw(kvoImageList* list, int index, COLORREF background, COLORREF foreground);
    // Brush, index and colours; the copy has no images.
    kvoPatternDraw(const kvoPatternDraw& other);
    ~kvoPatternDraw() override;

    void FillRegion(CDC* dc, CRgn* logical, CRgn* device) override;
    // Tiles the rectangle as any region.
    void FillRect(CDC* dc, const RECT* rect) override;
    kvoFillDraw* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

    // Stores the index and colours and makes list the global pattern list;
    // 0 without a list or with a negative index, else the brush becomes
    // (5, 0, 0) and 1. The bitmap is built later.
    virtual BOOL SetPattern(kvoImageList* list, int index, COLORREF background, COLORREF foreground);

    // The recoloured tile from the list item at the index; none without a
    // list, an index or a picture there.
    void CreatePatternBitmap();
    // The preview image tiled over rect (logical) at screen scale.
    void DrawPatternRect(CDC* dc, const RECT* rect);

    static void SetPatternList(kvoImageList* list);
    static kvoImageList* GetPatternList();

    // What the fill-style pages set directly; after changing them they call
    // ClearRememberedBox and CreatePatternBitmap.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    COLORREF GetForeColor() const { return m_crFore; }
    void SetForeColor(COLORREF color) { m_crFore = color; }
    COLORREF GetBackColor() const { return m_crBack; }
    void SetBackColor(COLORREF color) { m_crBack = color; }
    void ClearRememberedBox() { m_box = RECT{0, 0, 0, 0}; }

    // The tiled preview for the swatches; NULL until DrawPatternRect built it.
    CDibImage* GetPreviewImage() const { return m_pPreview.get(); }
    // The recoloured tile; NULL until built.
    CDib* GetPatternBitmap() const { return m_pPattern.get(); }

private:
    std::unique_ptr<CDibImage> m_pPreview;
    std::unique_ptr<CDib> m_pPattern;
    RECT m_box{0, 0, 0, 0};
    COLORREF m_crFore = 0;
    COLORREF m_crBack = 0xFFFFFF;
    int m_nIndex = -1;
};
