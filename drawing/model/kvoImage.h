#pragma once

// The picture object of a page: a rectangle filled by a picture painter that
// draws a picture of the document's image pool. The picture comes from a
// file or is handed over already loaded; bitmaps turn with the object,
// metafiles never turn, and pictures are never mirrored.

#include "drawing/model/kvoRect.h"
#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

struct BITMAPINFOHEADER;
namespace ImageIO {
struct JpegForShowing;
}

class CBaseImage;
class kvoImageDraw;
class kvoImagePool;

// The option word of a picture object; bit 0 is set while it holds a metafile.
constexpr int KVO_IMAGE_OPTION = 2;
constexpr int KVO_IMAGE_OPTION_METAFILE = 1;

class kvoImage : public kvoRect {
public:
    // Loads path into pool and sizes the object to the picture; without a
    // path (the factory, the prototype) the object stays empty.
    kvoImage(kvoImagePool* pool, const char* path, kvoViewport* owner);
    kvoImage(const kvoImage& other);

    // The picture of a file at the object's top-left corner; with resize the
    // object takes the picture's size. FALSE, and the old rectangle kept,
    // when the file cannot be read or there is no owner viewport. shown: a
    // JPEG file read already, as kvoImageDraw::LoadFile takes it.
    BOOL SetImageFile(kvoImagePool* pool, const char* path, BOOL resize, ImageIO::JpegForShowing* shown = nullptr);
    // The same with a picture already loaded; the pool takes it.
    BOOL SetImage(kvoImagePool* pool, CBaseImage* image, BOOL resize);
    CString GetFilePath() const { return m_strPath; }
    BOOL CopyToClipboard();
    // The painter, NULL when the fill is not a picture painter.
    kvoImageDraw* GetImageDraw() const;

    // The logical size (0.1 mm) a file's picture takes: a metafile by the
    // viewport, a bitmap by its resolution (200 dpi without one), fitted
    // into 200 mm either way when it states a resolution.
    static CSize GetPictureSize(CBaseImage* image, kvoViewport* owner);
    // The same for a bitmap of that header and pixel size.
    static CSize GetBitmapSize(const BITMAPINFOHEADER& header, CSize pixels);

    BOOL Flip(int mode) override;
    ~kvoImage() override;
    void OnDraw(CDC* dc) override;
    kvoGraphicObject* Clone() override;
    void BeginTrack(int dragMode, kvoGraphicObject* handle) override;
    void Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc) override;
    void EndTrack(int dragMode, kvoGraphicObject* handle) override;
    void Rotate(int degrees) override;
    void SetToolMode(int toolId) override;

private:
    // Steps shared by both ways of setting the picture, after the painter
    // is installed.
    BOOL Place(const CSize& size, BOOL resize);
    void UpdateMetafileBit();

    CString m_strPath;
};
