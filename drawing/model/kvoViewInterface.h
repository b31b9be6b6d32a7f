#pragma once

// What the model may ask of the page view that shows it. The page view
// implements it and the viewport names it as its owner view, so the model
// reaches the view's conversions without depending on the view library.

#include "platform/base/Geometry.h"

class kvoViewInterface {
public:
    virtual ~kvoViewInterface() = default;
    // The view's size forms: each component scaled by MulDiv with the
    // absolute extents of its current mapping, origins ignored.
    virtual CSize* LogicalToDeviceSize(CSize* out, SIZE* inout) = 0;
    virtual CSize* DeviceToLogicalSize(CSize* out, SIZE* inout) = 0;
    // The id of the view's current tool; 0 when it has none.
    virtual int GetCurrentToolId() = 0;
    // Another page of the canvas became the current one.
    virtual void OnCurrentPageChanged() {}
};
