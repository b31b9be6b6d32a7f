#pragma once

// The colour dialog. Like message boxes it goes through one hook that tests
// set to answer it.

#include "platform/base/Types.h"

#include <functional>

class QWidget;

constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_ANYCOLOR = 0x100;

struct ColorDialogCall {
    QWidget* owner = nullptr;
    COLORREF initial = 0;
    DWORD flags = 0;
};

// TRUE with the chosen colour in *chosen; FALSE when cancelled.
using ColorDialogHook = std::function<BOOL(const ColorDialogCall& call, COLORREF* chosen)>;

// Replaces the hook (an empty one restores the normal dialog); returns the old one.
ColorDialogHook SetColorDialogHook(ColorDialogHook hook);

BOOL RunColorDialog(const ColorDialogCall& call, COLORREF* chosen);
