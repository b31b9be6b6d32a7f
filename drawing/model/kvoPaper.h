#pragma once

// One page of a document: a group whose children are the page's objects in
// stacking order and whose outline is the page rectangle (0.1 mm). A page
// keeps its rectangle whatever its children do.

#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoKinds.h"
#include "platform/base/Geometry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>


// The program-wide image display mode the page drawing follows: 0 normal,
// 1 thumbnail, 2 grey; the main frame's commands set it.
int GetImageDisplayMode();
void SetImageDisplayMode(int mode);

class kvoPaper : public kvoGroup {
public:
    kvoPaper();
    kvoPaper(const RECT* rect, kvoViewport* owner);
    kvoPaper(const kvoPaper& other);

    // The outline becomes the 8-point outline of the normalised rectangle.
    void SetPaperRect(const RECT* rect);
    CSize GetPaperSize();
    // NULL when n is not below the count.
    kvoGraphicObject* GetVisibleObjectAt(int n);
    // The children's outline bounds widened to the page's aspect ratio from
    // the page's top-left corner.
    void GetDrawingExtent(RECT* out);
    // Below 0 when a lies below b where they overlap; 0 when they do not.
    int CompareOverlapOrder(kvoGraphicObject* a, kvoGraphicObject* b);
    // Stand-ins for pictures in the thumbnail and grey display modes.
    void DrawImagePlaceholder(CDC* dc, kvoGraphicObject* picture);
    void DrawGroupReduced(CDC* dc, kvoGroup* group);
    BOOL GetBorder() const { return m_bBorder; }
    void SetBorder(BOOL on) { m_bBorder = on; }

    // What OnDraw draws on the calling thread: everything; only what lies
    // below the selection (the page, grid and objects); or only what lies
    // above (the selection and the printable area). A view that keeps the
    // drawn objects draws the layer above anew at every paint.
    enum class Layers { All, Below, Above };
    static Layers SetDrawnLayers(Layers layers);

    // Drawing the page in bands on several threads, each band with its own
    // DC. The children a band draws are picked on the calling thread before
    // the threads start (picking fills the boxes lazily). While a thread
    // draws with a band's children set, the page and each child are drawn
    // by one thread at a time: their drawing keeps state in the object
    // (pens in use, saved clips, display copies).
    std::vector<kvoGraphicObject*> ChildrenToDraw(CDC* dc);
    // The same, picked from `among`: children of this page, in their order,
    // as ChildrenToDraw gave them for a DC of the same mapping whose clip
    // holds dc's (a band's pick from the pick for the whole part).
    std::vector<kvoGraphicObject*> ChildrenToDraw(CDC* dc, const std::vector<kvoGraphicObject*>& among);
    static const std::vector<kvoGraphicObject*>* SetBandChildren(const std::vector<kvoGraphicObject*>* children);
    // ChildrenToDraw(dc) found a part at a time, for a thread that must be
    // free again soon: Step works on for about `seconds` (at least a little)
    // and is true once Shown() holds what ChildrenToDraw gives. The page and
    // dc stay as they are meanwhile.
    class ChildrenToDrawSearch {
    public:
        ChildrenToDrawSearch(kvoPaper* page, CDC* dc);
        ~ChildrenToDrawSearch();
        ChildrenToDrawSearch(const ChildrenToDrawSearch&) = delete;
        ChildrenToDrawSearch& operator=(const ChildrenToDrawSearch&) = delete;
        bool Step(double seconds);
        const std::vector<kvoGraphicObject*>& Shown() const;

    private:
        struct State;
        std::unique_ptr<State> m;
    };

    ~kvoPaper() override;
    // The child (or handle) under p, asking only the children whose boxes
    // reach near p (a grid of them kept between hit tests), the selected
    // ones and those of kinds without a box.
    kvoGraphicObject* HitTest(const POINT* p) override;
    // The same answer asking every child, front to back.
    kvoGraphicObject* HitTestEvery(const POINT* p);
    void OnDraw(CDC* dc) override;
    // The page border: one solid black pixel whatever the zoom.
    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    kvoGraphicObject* Clone() override;
    BOOL GetRegion(CDC* dc, CRgn* rgn) override;
    // The printer's printable area in device units.
    BOOL GetDeviceRegion(CDC* dc, CRgn* rgn) override;
    void Recalc() override;
    void OnDrawContent(CDC* dc) override;
    void DrawChildren(CDC* dc) override;
    void AddChild(kvoGraphicObject* child) override;

    virtual int GetVisibleObjectCount();

private:
    // The canvas this page belongs to, NULL when it has none.
    class kvoCanvas* GetCanvas() const;
    // Frames and handles of the selected objects, on top of every object.
    void DrawSelection(CDC* dc);
    // Draws one child, with stand-ins in the thumbnail and grey modes.
    void DrawChild(CDC* dc, kvoGraphicObject* child, int mode);

    // The hit test over the children next() gives (indexes, front first,
    // then -1), asking those at `handles` for their handles first.
    kvoGraphicObject* HitTestAmong(const POINT* p, const std::function<int()>& next, const std::vector<int>& handles);

    BOOL m_bBorder = TRUE;
    struct HitIndex;
    // The index of the children's hit reaches, brought up to date, under
    // m_hitIndexLock; NULL when none can be had (no view to take the near
    // zone from).
    const HitIndex* CurrentHitIndex();
    std::shared_ptr<HitIndex> m_hitIndex; // shared: the type stays in kvoPaper_Hit.cpp
    std::mutex m_hitIndexLock;
};
