// A drawing-exchange file turned into a metafile picture, then drawn.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/gdi/CDC.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/DxfPicture.h"

#include <QImage>

namespace fuzz {

int DxfDrawing(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> emf = Dxf::ToMetafile(data, size);
    if (emf.empty())
        return 0;
    CMetafileImage picture;
    if (!picture.CreateFromBytes(emf.data(), emf.size()))
        return 0;
    Reached();
    QImage target(64, 64, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    picture.Draw(&dc, CPoint(0, 0), CSize(64, 64));
    dc.Flush();
    return 0;
}

} // namespace fuzz
