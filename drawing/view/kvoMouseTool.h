#pragma once

// Base of every tool of the page view. The view converts each mouse message
// to logical units (0.1 mm) and hands it to its current tool; key messages,
// cursor requests and paint requests reach the tool the same way. A tool
// keeps the point where its gesture began, the point of its last feedback
// and the latest pointer position.

#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoResource.h"
#include "drawing/view/kvoInput.h"
#include "platform/base/Geometry.h"
#include "platform/text/CString.h"

#include <vector>

class CDC;
class kvoView;

// Tool identities; the rotate and vertex tools' ids come with the rectangles.
constexpr int KVO_TOOL_SELECT = 3002;
constexpr int KVO_TOOL_ZOOM = 3003;
constexpr int KVO_TOOL_LINE = 3004;
constexpr int KVO_TOOL_POLYGON = 3005;
constexpr int KVO_TOOL_POLYLINE = 3006;
constexpr int KVO_TOOL_RECT = 3007;
constexpr int KVO_TOOL_SHAPE = 3009;
constexpr int KVO_TOOL_STEP = 3010; // also the pie tool
constexpr int KVO_TOOL_ELLIPSE = 3012;
constexpr int KVO_TOOL_ROUND_RECT = 3014;
constexpr int KVO_TOOL_TEXT = 3015;
constexpr int KVO_TOOL_CHORD = 3016;
constexpr int KVO_TOOL_ARC = 3017;
constexpr int KVO_TOOL_LINE_TEXT = 3018;
constexpr int KVO_TOOL_BANNER = 1016;
constexpr int KVO_TOOL_BALLOON_RECT = 1018;
constexpr int KVO_TOOL_BALLOON_ROUND_RECT = 1019;
constexpr int KVO_TOOL_BALLOON_ELLIPSE = 1020;
constexpr int KVO_TOOL_SYMBOL = 1021;
constexpr int KVO_TOOL_FAVORITE = 1022;
constexpr int KVO_TOOL_FLOOR_PLAN = 1023;
constexpr int KVO_TOOL_PERSPECTIVE = 1024;
constexpr int KVO_TOOL_PARTS = 1025;
constexpr int KVO_TOOL_NEW_DOC = 1026;
constexpr int KVO_TOOL_INSERT_IMAGE = 1027;
constexpr int KVO_TOOL_MAP = 1028;
constexpr int KVO_TOOL_PORTRAIT = 1029;
constexpr int KVO_TOOL_COMPANY = 1030;

// Drag modes: which gesture family is active.
constexpr int KVO_DRAG_NONE = 0;
constexpr int KVO_DRAG_RUBBER_BAND = 1;
constexpr int KVO_DRAG_MOVE = 2;
constexpr int KVO_DRAG_RESIZE_FIRST = 3;
constexpr int KVO_DRAG_RESIZE_LAST = 7;
constexpr int KVO_DRAG_ROTATE = 8;
constexpr int KVO_DRAG_VERTEX = 9;
constexpr int KVO_DRAG_INSERT_VERTEX = 10;
constexpr int KVO_DRAG_ZOOM = 11;
constexpr int KVO_DRAG_CREATE_FIRST = 1000;

// One guide as snapping uses it: its position and whether it belongs to the
// page the point is placed on.
struct kvoSnapGuide {
    int position = 0;
    bool onCurrentPage = true;
};

// The snapping rule on its own: gridPitch is half the visible grid spacing
// (0 for none), xGuides mark x positions, yGuides y positions, in list order.
POINT SnapToGridAndGuides(BOOL snapOn, int gridPitch, const std::vector<kvoSnapGuide>& xGuides,
                          const std::vector<kvoSnapGuide>& yGuides, POINT p);

class kvoMouseTool {
public:
    explicit kvoMouseTool(kvoView* view = nullptr);
    kvoMouseTool(const kvoMouseTool&) = delete;
    kvoMouseTool& operator=(const kvoMouseTool&) = delete;

    // Resets the view's drag mode, releases the mouse and leaves the view
    // the command that repeats this tool.
    virtual ~kvoMouseTool();
    virtual void OnLButtonDblClk(UINT nFlags, int x, int y);
    virtual void OnLButtonDown(UINT nFlags, int x, int y);
    virtual void OnLButtonUp(UINT nFlags, int x, int y);
    virtual void OnMouseMove(UINT nFlags, int x, int y);
    virtual void OnRButtonDown(UINT nFlags, int x, int y);
    virtual void OnRButtonUp(UINT nFlags, int x, int y);
    virtual void OnRButtonDblClk(UINT nFlags, int x, int y);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void MarkStarted();
    virtual void BeginAt(int x, int y);
    // NULL: the view shows the arrow.
    virtual HCURSOR GetCursor(const POINT* logical);
    // Called with the view's back buffer, prepared like the window.
    virtual void DrawFeedback(CDC* dc);

    // The logical point snapped to the grid and the guides of the view's
    // current page when the view's snap flag is set; nFlags is not used.
    POINT SnapPoint(UINT nFlags, const POINT* p);

    int GetToolId() const { return m_nToolId; }
    kvoView* GetView() const { return m_pView; }
    const CString& GetCaption() const { return m_strCaption; }
    const CString& GetRestingCaption() const { return m_strRestingCaption; }
    UINT GetLastFlags() const { return m_nLastFlags; }
    BOOL IsOneShot() const { return m_bOneShot; }
    BOOL IsBarControlsOff() const { return m_bBarControlsOff; }
    BOOL IsFirstFeedback() const { return m_bFirstFeedback; }
    const POINT& GetStartPoint() const { return m_ptStart; }
    const POINT& GetPrevPoint() const { return m_ptPrev; }
    const POINT& GetCurrentPoint() const { return m_ptCurrent; }

protected:
    int m_nToolId = 0;
    kvoView* m_pView = nullptr;
    BOOL m_bFirstFeedback = FALSE;
    CString m_strCaption;
    CString m_strRestingCaption;
    UINT m_nLastFlags = 0;
    BOOL m_bOneShot = FALSE;
    BOOL m_bBarControlsOff = FALSE;
    POINT m_ptStart{0, 0};
    POINT m_ptPrev{0, 0};
    POINT m_ptCurrent{0, 0};
};
