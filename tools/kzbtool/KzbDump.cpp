/*
 * Turns an open document into one JSON object. DumpDocument collects the header, pairs, thumbnail
 * size and pooled pictures, then hands the canvas to DumpObject, which calls itself for group
 * children and balloon parts and leaves fills to DumpFill. Parts that may be absent, such as a
 * fill or a thumbnail, are left out rather than written as null. Nothing is kept between calls,
 * and the document is read only through its getters and public fields.
 */
#include "KzbDump.h"

#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBanner.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoChord.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoImagePool.h"
#include "drawing/model/kvoOleObject.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "drawing/model/CJRX.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextureDraw.h"
#include "platform/image/CBaseImage.h"
#include "platform/image/CDib.h"

#include <QJsonArray>

namespace kzb {

namespace {

// No padding and lower-case digits, so zero gives "0x0" and kind 0x10803 gives "0x10803". A
// COLORREF has red in its low byte, so pure red reads "0xff" and pure blue "0xff0000".
QString Hex(DWORD v)
{
    return QStringLiteral("0x%1").arg(v, 0, 16);
}

// The kind bits decide which class the fill is cast to, and the first bit that matches wins, so a
// new branch must test the bit its class really carries. The fill must not be null; DumpObject
// checks that. A kind with none of these bits yields only "kind".
QJsonObject DumpFill(kvoFillDraw* fill)
{
    QJsonObject o;
    o["kind"] = Hex(fill->GetKind());
    if (fill->GetKind() & KVO_FILL_BRUSH) {
        auto* brush = static_cast<kvoBrushDraw*>(fill);
        o["style"] = int(brush->GetStyle());
        o["color"] = Hex(brush->GetColor());
        o["hatch"] = int(brush->GetHatch());
        o["patternIndex"] = brush->GetPatternIndex();
    } else if (fill->GetKind() & KVO_FILL_GRADIENT) {
        auto* g = static_cast<kvoGradientDraw*>(fill);
        o["color1"] = Hex(g->GetColor1());
        o["color2"] = Hex(g->GetColor2());
        o["type"] = g->GetGradientType();
    } else if (fill->GetKind() & KVO_FILL_TEXTURE) {
        auto* texture = static_cast<kvoTextureDraw*>(fill);
        o["textureIndex"] = texture->GetIndex();
        o["file"] = ToQString(texture->GetFileName());
        // A texture without a tile bitmap still gets its index and file name, only no "size".
        if (CDib* tile = texture->GetTileBitmap())
            o["size"] = QJsonArray{int(tile->GetWidth()), int(tile->GetHeight())};
    } else if (fill->GetKind() & KVO_FILL_IMAGE) {
        o["imageId"] = static_cast<kvoImageDraw*>(fill)->GetImageId();
    } else if (fill->GetKind() & KVO_FILL_BANNER) {
        const kvoBannerParam* style = static_cast<kvo2DBannerDraw*>(fill)->GetStyle();
        o["text"] = ToQString(style->ownText);
        o["shape"] = style->shape;
        o["horizontal"] = style->horizontal;
        o["textColor"] = Hex(style->textColor);
    } else if (fill->GetKind() & KVO_FILL_SYMBOL) {
        // Words 7 and 8 are the ones MakeSymbol in the generator fills with the width and height
        // of its 100 x 100 box.
        if (CJRXEx* symbol = static_cast<kvoSymbolDraw*>(fill)->GetSymbol())
            o["symbol"] = QJsonObject{{"points", symbol->GetPointCount()},
                                      {"polygons", symbol->GetPolygonCount()},
                                      {"width", symbol->GetHeaderWord(7)},
                                      {"height", symbol->GetHeaderWord(8)},
                                      {"mirror", symbol->GetMirror()}};
    }
    return o;
}

// Counts everything below the group but not the group itself. A group holding a rectangle and an
// inner group of two gives 1 + (1 + 2) = 4.
int Count(kvoGroup* group)
{
    int n = 0;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        kvoGraphicObject* child = group->GetChild(i);
        ++n;
        // The cast on the next line is valid only for kinds with this bit, so it is tested rather
        // than one exact kind.
        if (child->GetKind() & KVO_KIND_GROUP_BIT)
            n += Count(static_cast<kvoGroup*>(child));
    }
    return n;
}

} // namespace

// Keys common to all objects come first, then those of special kinds. "text" is a plain string for
// a text object but a nested object for a balloon, so a reader of the JSON has to look at "kind"
// first.
QJsonObject DumpObject(kvoGraphicObject* object)
{
    QJsonObject o;
    const DWORD kind = object->GetKind();
    o["kind"] = Hex(kind);
    o["flags"] = Hex(object->GetFlags());
    QJsonArray points;
    for (int i = 0; i < object->GetPointCount(); ++i) {
        POINT p;
        object->GetPoint(&p, i);
        points.append(QJsonArray{int(p.x), int(p.y)});
    }
    o["points"] = points;
    kvoLineDraw* line = object->GetLineDraw();
    o["line"] = QJsonObject{{"name", ToQString(line->GetName())},
                            {"width", line->GetWidth()},
                            {"color", Hex(line->GetColor())},
                            {"style", int(line->GetStyle())}};
    if (object->GetFillDraw())
        o["fill"] = DumpFill(object->GetFillDraw());
    // The whole kind word is compared here, so a kind that merely shares some bits with a text
    // does not reach the cast.
    if (kind == KVO_KIND_TEXT)
        o["text"] = ToQString(static_cast<kvoText*>(object)->GetText());
    if (kind == kvoBalloon::KIND) {
        auto* balloon = static_cast<kvoBalloon*>(object);
        if (balloon->GetBody())
            o["body"] = DumpObject(balloon->GetBody());
        if (balloon->GetText())
            o["text"] = DumpObject(balloon->GetText());
        QJsonArray tail;
        // The order is tip, first base, second base. A missing handle is written as 0, 0, which
        // keeps the array at three entries and their positions meaningful.
        for (kvoHandle* h : {balloon->GetTipHandle(), balloon->GetBaseHandle1(), balloon->GetBaseHandle2()}) {
            POINT c{0, 0};
            if (h)
                h->GetCenter(&c);
            tail.append(QJsonArray{int(c.x), int(c.y)});
        }
        o["tail"] = tail;
        o["tipIndex"] = balloon->GetTipIndex();
        o["base1Index"] = balloon->GetBase1Index();
        o["base2Index"] = balloon->GetBase2Index();
    }
    // Found by its class, not by its kind word, so this holds whatever kind value the object
    // carries.
    if (auto* ole = dynamic_cast<kvoOleObject*>(object)) {
        o["itemIndex"] = ole->GetItemIndex();
        o["reserved"] = QJsonArray{ole->m_nReserved1, ole->m_nReserved2};
        o["hasItem"] = ole->GetOleItem() != nullptr;
    }
    if (kind & KVO_KIND_GROUP_BIT) {
        auto* group = static_cast<kvoGroup*>(object);
        QJsonArray children;
        for (int i = 0; i < group->GetChildCount(); ++i)
            children.append(DumpObject(group->GetChild(i)));
        o["children"] = children;
    }
    return o;
}

// The document needs a canvas, as after a successful open: both CountObjects and DumpObject go
// straight to it. QJsonObject sorts its keys, so the order of the assignments does not show in the
// output, while the arrays keep theirs.
QJsonObject DumpDocument(kvoDocument& doc)
{
    QJsonObject out;
    kvoFileHeader* h = doc.GetFileHeader();
    QJsonObject header{{"signature", ToQString(h->GetSignature())},
                       {"version", h->GetVersion()},
                       {"pageCount", h->GetPageCount()},
                       {"applicationFlag", h->GetApplicationFlag()}};
    out["header"] = header;
    // An array of key/value objects instead of one object, so that repeated keys survive and the
    // order of the header is kept.
    QJsonArray pairs;
    for (int i = 0; i < h->GetPairCount(); ++i)
        pairs.append(QJsonObject{{"key", ToQString(h->GetPair(i)->key)}, {"value", ToQString(h->GetPair(i)->value)}});
    out["pairs"] = pairs;
    if (CDib* thumb = doc.GetThumbnail())
        out["thumbnail"] = QJsonObject{{"width", thumb->GetWidth()}, {"height", thumb->GetHeight()}};
    out["objectCount"] = CountObjects(doc);
    out["oleItems"] = doc.GetOleItemCount();
    out["tree"] = DumpObject(doc.GetCanvas());
    QJsonArray pictures;
    kvoImagePool* pool = doc.GetImagePool();
    for (int i = 0; i < pool->GetCount(); ++i) {
        kvoImagePoolItem* item = pool->GetAt(i);
        QJsonObject picture{{"id", item->GetId()}, {"refCount", item->GetRefCount()}};
        // An item without an image is still listed, with its id and reference count alone.
        if (CBaseImage* image = item->GetImage()) {
            picture["width"] = int(image->GetDimensions().cx);
            picture["height"] = int(image->GetDimensions().cy);
            // An image that has no bitmap header is reported as a metafile.
            picture["metafile"] = image->GetBI() == nullptr;
        }
        pictures.append(picture);
    }
    out["pictures"] = pictures;
    return out;
}

// Starts one level down, from the children of the canvas, each of which must be a group for the
// cast to hold. One page with a group of two rectangles gives 3.
int CountObjects(kvoDocument& doc)
{
    kvoCanvas* canvas = doc.GetCanvas();
    int n = 0;
    for (int i = 0; i < canvas->GetChildCount(); ++i)
        n += Count(static_cast<kvoGroup*>(canvas->GetChild(i)));
    return n;
}

} // namespace kzb
