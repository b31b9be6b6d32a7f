#pragma once

// The page view hands its key messages to a keyboard manager after the
// current tool has seen them. The base ignores every key; the application
// derives its shortcut manager from it.

#include "platform/base/Types.h"

class kvoKeyManager {
public:
    virtual ~kvoKeyManager() = default;
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        (void)nChar, (void)nRepCnt, (void)nFlags;
    }
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        (void)nChar, (void)nRepCnt, (void)nFlags;
    }
};
