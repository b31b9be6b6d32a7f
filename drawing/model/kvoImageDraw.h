#pragma once

// Fill with a picture kept in the document's image pool: stretched over the
// object's box (or tiled at the picture's size). Bitmaps turn with the
// object through a rotated copy, made once per angle, zoom and size and
// kept small; metafiles never turn.

#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoGeometryData.h"
#include "platform/text/CString.h"

#include <memory>

class CBaseImage;
class kvoImagePool;
class kvoImagePoolItem;
namespace ImageIO {
struct JpegForShowing;
}

class kvoImageDraw : public kvoFillDraw {
public:
    // Loads path into pool when one is given; the painter stretches.
    explicit kvoImageDraw(const char* path = nullptr, kvoImagePool* pool = nullptr);
    // Shares the pool picture (one more reference); no rotated copy.
    kvoImageDraw(const kvoImageDraw& other);
    ~kvoImageDraw() override;

    void Paint(CDC* dc, kvoGraphicObject* object) override;
    void FillRegion(CDC* dc, CRgn* logical, CRgn* device) override;
    kvoFillDraw* Clone() override;
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;

    // A new, unread picture of the class the path's last four characters
    // name; the caller owns it.
    virtual CBaseImage* CreateImageForFile(const char* path);

    // The picture of the file, added to pool with one reference. FALSE (and
    // no picture) when the file cannot be read or there is no pool. shown:
    // the JPEG file read already (ImageIO::ReadJpegForShowing), taken over.
    BOOL LoadFile(const char* path, kvoImagePool* pool, ImageIO::JpegForShowing* shown = nullptr);
    // Adds a loaded picture to pool and takes a reference; the pool takes
    // the picture even when the call fails. NULL only releases.
    BOOL SetImage(CBaseImage* picture, kvoImagePool* pool);
    // Drops the rotated copy and the reference, and forgets the path.
    void ReleaseImage();
    // The pool's picture, NULL without one.
    CBaseImage* GetImage() const;
    // A picture without a bitmap header.
    static BOOL IsMetafile(CBaseImage* picture);
    // Whether the pool's picture is a metafile, without unpacking it.
    BOOL ShowsMetafile() const;
    // The pool's item of the picture, NULL without one.
    kvoImagePoolItem* GetPoolItem() const;
    // A bitmap or metafile from the clipboard into the pool (the active
    // document's when the painter has none yet).
    BOOL PasteFromClipboard();
    BOOL CopyToClipboard();

    // What the last paint drew: the rotated copy, or the pool picture.
    CBaseImage* GetDrawImage() const;
    // Forgets the rotated copy, so that the next paint makes it afresh.
    void DeleteDrawImage();

    int GetImageId() const { return m_nImageId; }
    kvoImagePool* GetPool() const { return m_pPool; }
    const CString& GetPath() const { return m_strPath; }
    float GetAngle() const { return m_fAngle; }
    // 1 stretches over the box, anything else tiles.
    int GetDrawMode() const { return m_nDrawMode; }
    void SetDrawMode(int mode) { m_nDrawMode = mode; }

    // The picture to draw on a screen box of w x h device pixels: a reduced
    // copy, kept until the box needs another size, when the picture has far
    // more pixels than that (made without unpacking a packed picture);
    // otherwise the picture itself.
    CBaseImage* GetDisplayImage(int w, int h);

    // While one lives on this thread, pictures are drawn from their own
    // pixels: the thumbnail stored in a document must not depend on zoom.
    class ExactPictures {
    public:
        ExactPictures() { ++s_exact; }
        ~ExactPictures() { --s_exact; }
        ExactPictures(const ExactPictures&) = delete;
        ExactPictures& operator=(const ExactPictures&) = delete;
    };
    static bool PicturesExact() { return s_exact > 0; }

private:
    static thread_local int s_exact;
    void MakeRotatedImage(CDC* dc, kvoGraphicObject* object, int angle);
    void DrawImage(CDC* dc, const RECT& box);

    float m_fAngle = 0.0f;
    kvoImagePool* m_pPool = nullptr;
    int m_nImageId = 0;
    std::unique_ptr<CBaseImage> m_pRotated;
    std::shared_ptr<CBaseImage> m_pDisplay;
    const kvoImagePoolItem* m_pDisplaySource = nullptr;
    CString m_strPath;
    kvoGeometryData m_deviceOutline;
    int m_nDrawMode = 1;
    int m_nZoom = 0;
};
