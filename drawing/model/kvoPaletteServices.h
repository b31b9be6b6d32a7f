#pragma once

// What the drawing library calls in the palettes and the floor-plan object.

#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

class CWnd;
class kvoGraphicObject;
class kvoImagePool;
class kvoViewport;

class kvoPaletteServices {
public:
    virtual ~kvoPaletteServices() = default;
    // A new floor-plan object (kind word 0x400043) for the object factory;
    // NULL when the palettes are not there.
    virtual kvoGraphicObject* CreateFloorPlanObject(kvoViewport* owner, kvoImagePool* pool, DWORD flags) = 0;
    // qelQVTObject::UpdateScale on a floor-plan object.
    virtual void UpdateFloorPlanScale(kvoGraphicObject* floorPlan) = 0;
    // The palette bar: whether bar is one, its palette tool id, its preview
    // window and the selected index of its category combo box.
    virtual BOOL IsSymbolToolBar(CWnd* bar) = 0;
    virtual int GetPaletteToolId(CWnd* bar) = 0;
    virtual BOOL GetPreviewWindow(CWnd* bar, BOOL* visible, RECT* client) = 0;
    virtual int GetCategorySelection(CWnd* bar) = 0;
    // The floor-plan palette's pending category text.
    virtual void SetPendingFloorPlanCategory(const CString& text) = 0;
    // What the floor-plan resize and move read of a floor-plan object: the
    // real plan size it keeps (FALSE when unknown), its current floor (one
    // of its children) and the category text of that floor's picture.
    virtual BOOL GetFloorPlanSize(kvoGraphicObject*, int* width, int* height)
    {
        *width = *height = 0;
        return FALSE;
    }
    virtual kvoGraphicObject* GetFloorPlanCurrentFloor(kvoGraphicObject*) { return nullptr; }
    virtual CString GetFloorPlanCategory(kvoGraphicObject*) { return CString(); }
};

kvoPaletteServices* GetPaletteServices();
// NULL puts the stand-in back.
void SetPaletteServices(kvoPaletteServices* services);
