#pragma once

// The guide lines of one ruler, as the view and the tools' snapping see
// them. The rulers of the frame provide them; tests give their own.

#include "platform/base/Types.h"

class CDC;
class kvoGraphicObject;

class kvoGuideSource {
public:
    virtual ~kvoGuideSource() = default;
    // Guides in list order: a position in logical units (x for the top
    // ruler, y for the left one) and the page the guide belongs to.
    virtual int GetGuideCount() = 0;
    virtual int GetGuidePosition(int i) = 0;
    virtual kvoGraphicObject* GetGuidePage(int i) = 0;
    // Whether the ruler window exists and is shown; only then does the view
    // draw its guides.
    virtual BOOL IsRulerVisible() = 0;
    // Draws the guides of the current page on a DC prepared by the view.
    virtual void DrawGuides(CDC* dc) = 0;
    // A guide read back from a document, for the page of that index.
    virtual void AddGuide(int, int) {}
    // The index of guide i's page among the view's pages, -1 when none.
    virtual int GetPageIndex(int) { return -1; }
    // Follows the view's zoom and scrolling; the view calls it as it paints.
    virtual void SyncWithView() {}
};
