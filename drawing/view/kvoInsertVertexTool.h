#pragma once

// The insert-vertex tool: a click on an edge of a polygon or polyline puts a
// new vertex there, each insertion one undo step. The helpers below are
// shared with the vertex tool.

#include "drawing/view/kvoMouseTool.h"

class kvoGraphicObject;
class kvoPaper;
class kvoPolygon;

// The point list a vertex goes into: o's own for a polygon-based object, its
// leader line's for a leader-line text, NULL for any other object.
kvoPolygon* kvoVertexPointList(kvoGraphicObject* o);

// Replaces o in page by a clone with p inserted after point `after` of its
// point list, recorded as one undo step; o stays behind, not live, for the
// undo history. The clone, or NULL when o has no point list or no page.
kvoGraphicObject* kvoInsertVertexCopy(kvoPaper* page, kvoGraphicObject* o, int after, const POINT& p);

class kvoInsertVertexTool : public kvoMouseTool {
public:
    explicit kvoInsertVertexTool(kvoView* view);

    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnMouseMove(UINT nFlags, int x, int y) override;
    HCURSOR GetCursor(const POINT* logical) override;

    // The edge of o's outline that holds p, the index of its first point:
    // the detour over p is below 2 units. n-1 stands for the closing edge,
    // tested when withClosing even for an open outline; -1 for none.
    static int FindEdge(kvoGraphicObject* o, const POINT& p, BOOL withClosing);

private:
    // The polygon-based, unlocked object under p, NULL without one.
    kvoGraphicObject* PolygonAt(const POINT& p) const;
};
