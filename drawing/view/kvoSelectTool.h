#pragma once

// The view's default tool and the base of most other tools: click selection
// (Shift and Ctrl add, Alt steps through stacked objects), the rubber band,
// moving and Ctrl-copying by dragging, resizing by the frame handles (with
// the floor-plan scale tip), vertex dragging and turning by the centre
// handle. Every edit works on copies put into the page beside their sources;
// a committed gesture is one undo step, a cancelled one leaves the page and
// the history as they were.
//
// The operations below keep their order: the tools derived from this one
// override them.

#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoLineDraw.h"
#include "drawing/view/kvoMouseTool.h"
#include "platform/base/qelOwnedPtrArray.h"

#include <functional>

class kvoHandle;
class kvoPaper;
class kvoSelectTool;
class qelToolTip;

// Drag modes of a floor-plan resize.
constexpr int KVO_DRAG_RESIZE_SCALED_FIRST = 104;
constexpr int KVO_DRAG_RESIZE_SCALED_LAST = 107;
// The palette tool id of the favourites palette.
constexpr int KVO_PALETTE_FAVORITES = 1022;
// The first favourites registration command; the category index is added.
constexpr UINT ID_KVO_REGISTER_FAVORITE_FIRST = 1524;

// Whether a key is down now (the asynchronous key state): VK_MENU for Alt.
// Tests replace the query; the previous one is returned.
using kvoKeyStateQuery = BOOL (*)(UINT vk);
kvoKeyStateQuery SetKeyStateQuery(kvoKeyStateQuery query);
BOOL IsKeyDownNow(UINT vk);

class kvoSelectTool : public kvoMouseTool {
public:
    explicit kvoSelectTool(kvoView* view);
    ~kvoSelectTool() override;

    // --- base operations overridden ---
    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnMouseMove(UINT nFlags, int x, int y) override;
    void OnRButtonDown(UINT nFlags, int x, int y) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    HCURSOR GetCursor(const POINT* logical) override;

    // --- the select tool's own operations, in slot order ---
    virtual void SelectAtPoint(UINT nFlags, int x, int y);
    virtual void BeginMove(UINT nFlags, int x, int y);
    virtual void TrackMove(UINT nFlags, int x, int y);
    virtual void EndMove(UINT nFlags, int x, int y);
    virtual void BeginResize(UINT nFlags, int x, int y);
    virtual void TrackResize(UINT nFlags, int x, int y);
    virtual void EndResize(UINT nFlags, int x, int y);
    virtual void BeginRubberBand(UINT nFlags, int x, int y);
    virtual void TrackRubberBand(UINT nFlags, int x, int y);
    virtual void EndRubberBand(UINT nFlags, int x, int y);
    virtual void BeginRotate(UINT nFlags, int x, int y);
    virtual void TrackRotate(UINT nFlags, int x, int y);
    virtual void EndRotate(UINT nFlags, int x, int y);
    virtual HCURSOR GetHandleCursor(kvoHandle* handle);
    virtual void TrackVertex(UINT nFlags, int x, int y);
    virtual void BeginVertexDrag(UINT nFlags, int x, int y);
    virtual void EndVertexDrag(UINT nFlags, int x, int y);
    virtual void BeginResizeScaled(UINT nFlags, int x, int y);
    virtual void TrackResizeScaled(UINT nFlags, int x, int y);
    virtual void EndResizeScaled(UINT nFlags, int x, int y);
    virtual BOOL IsOverFavorites(UINT nFlags, int x, int y);
    virtual void ShowFavoritesCursor(UINT nFlags, int x, int y);
    virtual void DropOnFavorites(UINT nFlags, int x, int y);

    // --- helpers the derived tools share ---
    // The working list := the selected, live, visible children of the
    // current page in child order; locked ones only when withLocked.
    void CollectSelection(BOOL withLocked);
    // The objects a frame handle resizes: a corner its own object, an edge
    // every selected one (the owner when nothing else is selected).
    void CollectResizeSources(kvoGraphicObject* owner, kvoHandle* handle);
    // The bounding-corner shift that snapping gives the object (zero with
    // snapping off).
    SIZE GetMoveSnapOffset(UINT nFlags, kvoGraphicObject* object);
    int GetResizeMode(kvoHandle* handle);
    // The floor-plan scale denominator, rounded to a multiple of 5.
    int GetPlanScale(kvoGraphicObject* plan);
    POINT SnapToPlanScale(UINT nFlags, int x, int y, kvoGraphicObject* plan);
    void ShowScaleTip(UINT nFlags, const POINT* corner);
    POINT ConstrainVertex(int x, int y);
    static POINT AlignToAxis(int x, int y, int rx, int ry);
    // Cancels whatever gesture is in progress, as Esc does; the page and
    // the undo history are left as before the press.
    void CancelGesture();

    // --- state, for the derived tools and for tests ---
    kvoHandle* GetCurrentHandle() const { return m_pCurrentHandle; }
    const qelOwnedPtrArray<kvoGraphicObject>& GetWorkingList() const { return m_working; }
    const qelOwnedPtrArray<kvoGraphicObject>& GetSourcesList() const { return m_sources; }
    BOOL IsOverFavoritesFlag() const { return m_bOverFavorites; }
    int GetMoveState() const { return m_nMoveState; }
    UINT GetPressFlags() const { return m_nPressFlags; }
    BOOL GetPressSeen() const { return m_bPressSeen; }
    void SetPressSeen(BOOL seen) { m_bPressSeen = seen; }
    kvoGraphicObject* GetRotationFeedback() const { return m_pRotateFeedback; }
    kvoGraphicObject* GetRotationObject() const { return m_pRotateObject; }
    double GetRotationOffset() const { return m_dRotateOffset; }
    SIZE GetGrabOffset() const { return m_grabOffset; }
    qelToolTip* GetSizeTip() const { return m_pSizeTip; }
    double GetScaleFactorX() const { return m_dScaleX; }
    double GetScaleFactorY() const { return m_dScaleY; }

    // The scale lists of the floor-plan resize.
    static const int* CoarsePlanScales(int* count);
    static const int* FinePlanScales(int* count);
    // The process-wide Shift latch (key repeat runs the Shift re-evaluation once).
    static BOOL GetShiftLatch();
    static void SetShiftLatch(BOOL on);

protected:
    kvoPaper* CurrentPage() const;
    // The object or handle under a logical point of the current page.
    kvoGraphicObject* ObjectAt(int x, int y) const;
    // A handle stands for its object.
    static kvoGraphicObject* OwnerOf(kvoGraphicObject* hit);
    static BOOL IsPage(const kvoGraphicObject* o);
    static BOOL IsHandle(const kvoGraphicObject* o);
    static BOOL IsLocked(const kvoGraphicObject* o);
    // Every working copy out of the page and deleted, both lists emptied.
    void DiscardCopies();
    // Puts a clone of source into the current page right after it.
    kvoGraphicObject* InsertCopyAfter(kvoGraphicObject* source);
    void InvalidateList(const qelOwnedPtrArray<kvoGraphicObject>& list);
    // Before a new object goes in: the selection is dropped and its place
    // repainted.
    void DropSelection();
    // The end of every gesture: drag mode 0, previous := current, first
    // feedback flag set, resting caption, capture released.
    void FinishGesture();
    void SetCaption(const CString& text);
    // Sets the view's cursor, returning the one it replaced.
    HCURSOR ShowCursor(HCURSOR cursor);
    // The cursor saved at the start of a gesture back, if one was saved.
    void RestoreSavedCursor();
    // Closes a rotation or vertex drag whose modify step is still open,
    // putting the object back as it was and recording nothing.
    void AbandonModify();
    POINT ClientPixelOf(const POINT& logical);

    // The select tool's drags that the drawing tools keep, as bits for the
    // helpers below; resizing covers the floor-plan resize too.
    static constexpr UINT kInheritResize = 1;
    static constexpr UINT kInheritMove = 2;
    static constexpr UINT kInheritRotate = 4;
    static constexpr UINT kInheritVertex = 8;
    static BOOL IsResizeDrag(int mode);
    // One pointer step of the kept drag that mode names; FALSE, doing
    // nothing, when mode is none of gestures.
    BOOL TrackInheritedGesture(int mode, UINT gestures, UINT nFlags, int x, int y);
    // The release of that drag, likewise.
    BOOL EndInheritedGesture(int mode, UINT gestures, UINT nFlags, int x, int y);
    // A press on a frame handle resizes its unlocked owner (a floor plan by
    // its scale); TRUE when hit is a frame handle, even if nothing began.
    BOOL PressFrameHandle(kvoGraphicObject* hit, UINT nFlags, int x, int y);
    // A press on a centre handle turns its unlocked owner; TRUE when hit is one.
    BOOL PressCentreHandle(kvoGraphicObject* hit, UINT nFlags, int x, int y);
    // The cursor of a kept resize, move or turn in progress; NULL otherwise.
    static HCURSOR InheritedDragCursor(int mode);

    // --- vertex drags and turns, shared with the vertex and rotate tools ---
    // A modify step for the vertex handle under (x, y): the working copy in
    // its object's place carries the drag. FALSE when nothing began.
    BOOL OpenVertexDrag(UINT nFlags, int x, int y);
    // The dragged copy's track ended with its vertex at `at`. An open
    // polyline whose ends meet is closed; with fillClosed it then draws its
    // fill bit but loses its painter.
    void DropVertex(kvoHandle* h, const POINT& at, BOOL fillClosed);
    // A turn of source: its hidden working copy takes its place; handle
    // becomes the current handle, the copy's centre handle when NULL.
    BOOL OpenRotation(kvoGraphicObject* source, kvoHandle* handle);
    // One feedback step of a turn, the angle in steps of `step` degrees
    // rounded down (1: free, unnormalised). Returns the angle shown.
    int TrackRotation(UINT nFlags, int x, int y, int step);
    // Commits the turn the feedback shows, or, without feedback, puts the
    // object back and records nothing. TRUE when committed.
    BOOL CloseRotation();
    // Records the open modify step and marks the document modified.
    void CommitModify();

    kvoHandle* m_pCurrentHandle = nullptr;
    qelOwnedPtrArray<kvoGraphicObject> m_working{FALSE};
    qelOwnedPtrArray<kvoGraphicObject> m_sources{FALSE};
    kvoLineDraw m_ownFeedbackLine{1, 0, PS_DOT, TRUE, R2_NOTXORPEN, nullptr};
    BOOL m_bOverFavorites = FALSE;
    int m_nMoveState = 0;
    UINT m_nPressFlags = 0;
    BOOL m_bPressSeen = FALSE;
    kvoGraphicObject* m_pRotateFeedback = nullptr;
    kvoGraphicObject* m_pRotateObject = nullptr;
    double m_dRotateOffset = 0.0;
    HCURSOR m_hSavedCursor = nullptr;
    SIZE m_grabOffset{0, 0};
    qelToolTip* m_pSizeTip = nullptr;
    double m_dScaleX = 0.0, m_dScaleY = 0.0;

private:
    // The sources swapped for their resized copies as one undo step, and
    // the gesture ended; finishCopy runs on each copy once it is recorded.
    void CommitResize(const std::function<void(kvoGraphicObject*)>& finishCopy);

    // The source of an open modify step (vertex drag or rotation), kept so
    // that a cancelled one can be put back.
    kvoGraphicObject* m_pModifySource = nullptr;
    kvoGraphicObject* m_pModifyCopy = nullptr;
    HCURSOR m_hShownCursor = nullptr;
    // Whether a vertex drag has moved its vertex at all.
    BOOL m_bVertexTracked = FALSE;
};

// A view's default tool maker for kvoView::SetDefaultToolFactory.
kvoMouseTool* NewSelectTool(kvoView* view);
