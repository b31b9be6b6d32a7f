// A picture file of any kind, found by its content as the program finds it,
// drawn straight, mirrored or clipped as the first byte chooses.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/gdi/CDC.h"
#include "platform/image/CDibImage.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/ImageIO.h"

#include <QImage>

#include <memory>

namespace fuzz {

int Picture(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the drawing and is then cut off, so the readers see only the picture: a
    // first byte of 7 gives 7 % 3 = 1, the mirrored case.
    const int mode = data[0] % 3;
    ++data;
    --size;
    std::unique_ptr<CBaseImage> picture;
    if (ImageIO::Sniff(data, size) == ImageIO::Format::Emf) {
        auto metafile = std::make_unique<CMetafileImage>();
        if (!metafile->CreateFromBytes(data, size))
            return 0;
        picture = std::move(metafile);
    } else {
        // The limit is checked before Read, so an input over it ends here without being decoded.
        if (OverPixelLimit(data, size))
            return 0;
        auto dib = std::make_unique<CDibImage>();
        if (!dib->Read(WriteScratch("input.pic", data, size).c_str()))
            return 0;
        picture = std::move(dib);
    }
    Reached();
    QImage target(64, 64, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    switch (mode) {
    case 0: picture->Draw(&dc, CPoint(0, 0), CSize(64, 64)); break;
    // A negative width runs leftwards from x = 64, so the mirrored picture still covers columns 0
    // to 64.
    case 1: picture->Draw(&dc, CPoint(64, 0), CSize(-64, 64)); break;
    default: {
        const RECT clip{8, 8, 40, 40};
        dc.IntersectClipRect(&clip);
        // The picture spans -32 to 96 both ways, so the clip from 8 to 40 shows only its part from
        // 40 to 72.
        picture->Draw(&dc, CPoint(-32, -32), CSize(128, 128));
        break;
    }
    }
    dc.Flush();
    return 0;
}

} // namespace fuzz
