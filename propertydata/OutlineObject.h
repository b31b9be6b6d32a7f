#pragma once

// The text object a property outline becomes on the flyer, made alike by
// the property-list import's paste and by the view's outline samples.

#include "platform/text/CString.h"

class kvoText;
class kvoViewport;

// Kind 0x403 from the object factory on (0, 0, 800, 3000), characters of
// 3 mm, the text, owner, frame fitted to the text, line "なし" and no fill.
// NULL when the factory makes no text object.
kvoText* NewOutlineTextObject(const CString& text, kvoViewport* owner);

// How far each later paste of one dialog lands from the one before, along
// both axes (0.1 mm).
constexpr int kOutlinePasteStep = 50;
