/*
 * Builds the text object for a property outline: the factory makes it, then character size, text,
 * owner and look are set in turn.
 */
#include "propertydata/OutlineObject.h"

#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"

#include <memory>

kvoText* NewOutlineTextObject(const CString& text, kvoViewport* owner)
{
    const RECT frame{0, 0, 800, 3000};
    std::unique_ptr<kvoGraphicObject> made(kvoObjectFactory::GetInstance()->CreateObject(KVO_KIND_TEXT, &frame));
    auto* object = dynamic_cast<kvoText*>(made.get());
    if (!object || !object->GetTextDraw())
        return nullptr;
    // Released only after both checks: an object of the wrong kind or without a text draw is
    // destroyed on the early return.
    made.release();
    TextDrawParams* params = object->GetTextDraw()->GetParams();
    params->charWidth = 30;
    params->charHeight = 30;
    object->SetText(text);
    object->SetOwnerViewport(owner);
    object->AutoSize(TRUE);
    object->GetLineDraw()->CopyFrom(kvoNoLine);
    object->SetFillDraw(nullptr);
    return object;
}
