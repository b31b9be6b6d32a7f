// A symbol file dropped on the page: read as the drop reads it, made into a
// symbol object, drawn as the drag shows it and as a thumbnail, then drawn
// itself turned and written back.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "drawing/model/CJRX.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoSymbol.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/image/CDib.h"

#include <QImage>

#include <memory>

namespace fuzz {

int Symbol(const uint8_t* data, size_t size)
{
    static kvoViewport* viewport = new kvoViewport;
    const std::string path = WriteScratch("dropped.jrx", data, size);
    auto painter = std::make_unique<kvoSymbolDraw>();
    if (!painter->LoadSymbol(path.c_str()) || !painter->GetSymbol())
        return 0;
    Reached();
    CJRXEx* jrx = painter->GetSymbol();
    const CSize extent = jrx->GetSize();
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc;
        dc.CreateForImage(&image);
        for (int angle : {0, 30, 270}) {
            const RECT fitted{2, 2, 62, 40};
            jrx->Draw(&dc, &fitted, angle);
        }
        dc.Flush();
    }
    const RECT r{0, 0, extent.cx / 10, extent.cy / 10};
    auto symbol = std::make_unique<kvoSymbol>(&r, viewport, 0x311);
    symbol->SetFillDraw(painter.release());
    symbol->GetLineDraw()->SetStyle(PS_NULL);
    delete CreateThumbNail(nullptr, symbol.get(), 48, 48);
    symbol->GetJRX()->SaveFile(WriteScratch("again.jrx", nullptr, 0).c_str());
    return 0;
}

} // namespace fuzz
