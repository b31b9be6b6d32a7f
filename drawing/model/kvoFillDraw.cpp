#include "drawing/model/kvoFillDraw.h"

void kvoFillDraw::Paint(CDC*, kvoGraphicObject*) {}

kvoFillDraw* kvoFillDraw::Clone()
{
    return nullptr;
}

BOOL kvoFillDraw::Read(CFile*, kvoFileHeader*)
{
    return FALSE;
}

BOOL kvoFillDraw::Write(CFile*, kvoFileHeader*)
{
    return FALSE;
}
