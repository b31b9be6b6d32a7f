#include "drawing/model/kvoLibrary.h"

namespace {

kvoFillDraw* NoFill(DWORD)
{
    return nullptr;
}

kvoLibrary::FillDrawFactory g_fillFactory = &NoFill;

} // namespace

kvoFillDraw* kvoLibrary::CreateFillDraw(DWORD kind)
{
    return g_fillFactory(kind);
}

kvoLibrary::FillDrawFactory kvoLibrary::SetFillDrawFactory(FillDrawFactory factory)
{
    const FillDrawFactory previous = g_fillFactory;
    g_fillFactory = factory ? factory : &NoFill;
    return previous;
}
