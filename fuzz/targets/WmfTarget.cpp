// A Windows metafile read into an enhanced one, as a picture file that
// names or holds one is read, then drawn straight and mirrored.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/gdi/CDC.h"
#include "platform/image/CMetafileImage.h"
#include "platform/image/WmfPicture.h"

#include <QImage>

namespace fuzz {

int Wmf(const uint8_t* data, size_t size)
{
    if (!::Wmf::LooksLikeWmf(data, size))
        return 0;
    CMetafileImage picture;
    if (!picture.CreateFromFileBytes(data, size))
        return 0;
    Reached();
    QImage target(48, 48, QImage::Format_RGB32);
    target.fill(Qt::white);
    CDC dc;
    dc.CreateForImage(&target);
    picture.Draw(&dc, CPoint(0, 0), CSize(48, 48));
    picture.Draw(&dc, CPoint(48, 0), CSize(-48, 48));
    dc.Flush();
    return 0;
}

} // namespace fuzz
