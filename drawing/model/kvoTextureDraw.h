#pragma once

// Fill with a texture repeated over the region: an entry of the global
// texture list, or a picture file of the painter's own. One texture pixel
// covers one screen pixel's worth of paper.

#include "drawing/model/kvoFillDraw.h"
#include "platform/text/CString.h"

#include <memory>

class CBaseImage;
class CDib;
class kvoImageList;

class kvoTextureDraw : public kvoFillDraw {
public:
    // No texture; loads path as its own picture when one is given.
    explicit kvoTextureDraw(const char* path = nullptr);
    // Index, path and a clone of the own picture.
    kvoTextureDraw(const kvoTextureDraw& other);
    ~kvoTextureDraw() override;

    void FillRegion(CDC* dc, CRgn* logical, CRgn* device) override;
    void FillRect(CDC* dc, const RECT* rect) override;
    kvoFillDraw* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

    // The file's picture becomes the painter's own; NULL when it cannot be
    // read. The path is kept either way.
    CBaseImage* SetImageFile(const char* path);
    // The list entry's bitmap while there is no own picture, else the own
    // picture's; NULL when neither has one.
    CDib* GetTileBitmap() const;

    static void SetTextureList(kvoImageList* list);
    static kvoImageList* GetTextureList();

    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    CBaseImage* GetImage() const { return m_pImage.get(); }
    CString GetFileName() const { return m_strPath; }

private:
    int m_nIndex = -1;
    std::unique_ptr<CBaseImage> m_pImage;
    CString m_strPath;
};
