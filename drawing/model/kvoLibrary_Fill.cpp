/*
 * Turns the kind word of a fill into a new, empty painter. CreateFillDraw calls the current
 * factory, which by default searches a table of bits and makers; RegisterFillDraw swaps one maker
 * in that table, and SetFillDrawFactory swaps the whole factory. Both act on globals without a
 * lock, so swaps must not overlap with painters being created on another thread.
 */
#include "drawing/model/kvoLibrary.h"

#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoSymbolDraw.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/model/kvoTextureDraw.h"

#include <iterator>

namespace {

kvoFillDraw* MakePattern()
{
    return new kvoPatternDraw;
}

kvoFillDraw* MakeBrush()
{
    return new kvoBrushDraw(BS_SOLID, 0xC0C0C0, 0);
}

kvoFillDraw* MakeGradient()
{
    return new kvoGradientDraw;
}

kvoFillDraw* MakeImage()
{
    return new kvoImageDraw;
}

kvoFillDraw* MakeTexture()
{
    return new kvoTextureDraw;
}

kvoFillDraw* MakeText()
{
    return new kvoTextDraw;
}

kvoFillDraw* MakeBanner()
{
    return new kvo2DBannerDraw;
}

kvoFillDraw* MakeSymbol()
{
    return new kvoSymbolDraw;
}

// make can be NULL after RegisterFillDraw was given NULL, so it is tested before the call.
struct FillEntry {
    DWORD bit;
    kvoLibrary::FillDrawMaker make;
};

// Tested in this order: the pattern painter's word carries no brush bit, but
// words written by other painters may carry several bits, and the first one
// here has always decided.
FillEntry g_fillTable[] = {
    {KVO_FILL_PATTERN, &MakePattern},  {KVO_FILL_TEXTURE, &MakeTexture}, {KVO_FILL_BRUSH, &MakeBrush},
    {KVO_FILL_GRADIENT, &MakeGradient}, {KVO_FILL_IMAGE, &MakeImage},  {KVO_FILL_TEXT, &MakeText},
    {KVO_FILL_BANNER, &MakeBanner},        {KVO_FILL_SYMBOL, &MakeSymbol},
};

kvoFillDraw* MakeFromTable(DWORD kind)
{
    for (const FillEntry& e : g_fillTable)
        if (kind & e.bit)
            return e.make ? e.make() : nullptr;
    return nullptr;
}

kvoLibrary::FillDrawFactory g_fillFactory = &MakeFromTable;

} // namespace

kvoFillDraw* kvoLibrary::CreateFillDraw(DWORD kind)
{
    return g_fillFactory(kind);
}

kvoLibrary::FillDrawFactory kvoLibrary::SetFillDrawFactory(FillDrawFactory factory)
{
    const FillDrawFactory previous = g_fillFactory;
    g_fillFactory = factory ? factory : &MakeFromTable;
    return previous;
}

// The bit must equal an entry's bit exactly, and the order of the table stays as it was. A factory
// set with SetFillDrawFactory stays in charge, whatever is registered here.
kvoLibrary::FillDrawMaker kvoLibrary::RegisterFillDraw(DWORD kindBit, FillDrawMaker maker)
{
    for (FillEntry& e : g_fillTable) {
        if (e.bit == kindBit) {
            const FillDrawMaker previous = e.make;
            e.make = maker;
            return previous;
        }
    }
    return nullptr;
}
