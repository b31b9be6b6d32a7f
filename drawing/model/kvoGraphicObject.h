#pragma once

// Base of every drawable page object: its point list, line style, optional
// fill, state flags and handles, the operations through which the view, the
// tools, the undo history and the document work on any object, and the head
// of every object record.
//
// Subclasses keep the order of the virtual operations below and append
// their own after the last one.

#include "drawing/model/kvoGeometryData.h"
#include "drawing/model/kvoHandleList.h"
#include "drawing/model/kvoLineDraw.h"
#include "platform/base/qelOwnedPtrArray.h"

#include <cstdint>
#include <vector>

class CArchive;
class CDC;
class CFile;
class CRgn;
class kvoDocument;
class kvoFileHeader;
class kvoFillDraw;
class kvoHandle;
class kvoViewInterface;
class kvoViewport;

// State flags.
constexpr DWORD KVO_VISIBLE = 0x1;
constexpr DWORD KVO_SELECTED = 0x8;
constexpr DWORD KVO_BUILD_HANDLES = 0x10;
constexpr DWORD KVO_LOCKED = 0x20;
constexpr DWORD KVO_OPEN = 0x40;
constexpr DWORD KVO_LIVE = 0x100;
constexpr DWORD KVO_DRAW_FILL = 0x200;
constexpr DWORD KVO_XOR_SELECTION = 0x400;

// Extra bits in a handle's kind word.
constexpr DWORD KVO_FRAME_HANDLE = 0x10000000;
constexpr DWORD KVO_VERTEX_HANDLE = 0x20000000;
constexpr DWORD KVO_CENTER_HANDLE = 0x40000000;

// The document's file header, handed through to the readers and writers of
// an archive; the document class provides it.
kvoFileHeader* GetDocumentFileHeader(kvoDocument* doc);
// Until a document class answers, whoever holds a header (tests) can name
// it; returns the resolver it replaces, NULL for none.
using DocumentFileHeaderResolver = kvoFileHeader* (*)(kvoDocument* doc);
DocumentFileHeaderResolver SetDocumentFileHeaderResolver(DocumentFileHeaderResolver resolver);

class kvoGraphicObject {
public:
    kvoGraphicObject(const POINT* points, int count, kvoViewport* owner, DWORD flags);
    kvoGraphicObject(const kvoGraphicObject& other);
    kvoGraphicObject& operator=(const kvoGraphicObject&) = delete;
    // The copy body of every class's copy constructor.
    kvoGraphicObject* CopyFrom(const kvoGraphicObject& src);

    static void RotatePoint(const POINT* centre, POINT* p, int degrees);

    // Plain access to the fields.
    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(DWORD flags)
    {
        // A selected object's handles answer hit tests beyond its box.
        if ((m_dwFlags ^ flags) & KVO_SELECTED)
            kvoHitEpoch::Bump(this);
        m_dwFlags = flags;
    }
    BOOL HasFlags(DWORD bits) const { return (m_dwFlags & bits) == bits; }
    DWORD GetKind() const { return m_dwKind; }
    void SetKind(DWORD kind) { m_dwKind = kind; }
    kvoGraphicObject* GetParent() const { return m_pParent; }
    void SetParent(kvoGraphicObject* parent) { m_pParent = parent; }
    kvoViewport* GetOwnerViewport() const { return m_pViewport; }
    void SetOwnerViewport(kvoViewport* owner) { m_pViewport = owner; }
    kvoLineDraw* GetLineDraw() { return &m_lineDraw; }
    kvoFillDraw* GetFillDraw() const { return m_pFillDraw; }
    // Takes ownership; the fill held before is deleted.
    void SetFillDraw(kvoFillDraw* fill);
    double GetRotationAngle() const { return m_dRotation; }
    double GetPivotAngle() const { return m_dPivot; }
    kvoHandle* GetCenterHandle() const { return m_pCenterHandle; }
    // Takes ownership; the centre handle held before is deleted.
    void SetCenterHandle(kvoHandle* handle);
    int GetVertexHandleCount() const { return m_vertexHandles.GetCount(); }
    int GetFrameHandleCount() const { return m_frameHandles.GetCount(); }
    // On every handle of a list, without making handles not made yet.
    void SetVertexHandleFlags(DWORD bits, bool on) { m_vertexHandles.SetFlagBits(bits, on); }
    void SetFrameHandleFlags(DWORD bits, bool on) { m_frameHandles.SetFlagBits(bits, on); }
    // The centre of handle i, {0, 0} past the end.
    POINT GetVertexHandlePosition(int i) const { return m_vertexHandles.GetPositionAt(i); }
    POINT GetFrameHandlePosition(int i) const { return m_frameHandles.GetPositionAt(i); }
    const std::vector<int>& GetPointTypes() const { return m_pointTypes; }
    BOOL IsFirstTrackStepPending() const { return m_bFirstTrack; }
    // The height-to-width ratio a drag keeps (0.0: free), set by BeginTrack.
    double GetKeptAspectRatio() const { return m_dDragRatio; }
    void SetKeptAspectRatio(double ratio) { m_dDragRatio = ratio; }

    virtual BOOL Flip(int mode);
    virtual BOOL SetPoints(const POINT* points, int n, kvoViewport* owner, DWORD flags);
    virtual BOOL SetGeometry(const kvoGeometryData* geometry, kvoViewport* owner, DWORD flags);
    virtual BOOL Create(const POINT* points, const int* types, int n, kvoViewport* owner, DWORD flags);
    virtual void AddPointType(int type);
    virtual kvoGeometryData* GetShapeOutline();
    virtual int IsTextContainer();
    virtual void Reserved7(int, int, int);
    virtual ~kvoGraphicObject();
    virtual kvoGeometryData* GetOutline();
    virtual kvoGeometryData* GetGeometry();
    virtual void GetBoundRect(RECT* out);
    virtual kvoGraphicObject* GetRoot();
    virtual kvoViewport* GetViewport();
    virtual kvoGraphicObject* HitTest(const POINT* pt);
    virtual void OnDraw(CDC* dc);
    virtual void DrawHandle(CDC* dc);
    virtual void DrawFrame(CDC* dc, kvoLineDraw* line);
    virtual void DrawLine(CDC* dc, kvoLineDraw* line);
    virtual void DrawFill(CDC* dc, kvoFillDraw* fill);
    virtual BOOL HitTestInside(int x, int y);
    virtual BOOL HitTestOutline(int x, int y);
    virtual kvoHandle* HitTestHandle(int x, int y);
    virtual void GetUpdateRect(RECT* out);
    virtual kvoGraphicObject* Clone();
    virtual void BeginTrack(int dragMode, kvoGraphicObject* handle);
    virtual void Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc);
    virtual void EndTrack(int dragMode, kvoGraphicObject* handle);
    virtual BOOL HitTestRect(const RECT* rc, int unused);
    virtual void MoveCenterHandleTo(const POINT* pt);
    // anchor 1 centre, 2 top, 3 left, 4 right, 5 bottom; others do not move.
    virtual void MoveTo(const POINT* target, int anchor);
    virtual POINT* GetCenter(POINT* out);
    virtual int IndexOfFrameHandle(kvoGraphicObject* handle);
    virtual int IndexOfVertexHandle(kvoGraphicObject* handle);
    virtual kvoHandle* GetVertexHandle(int i);
    virtual kvoHandle* GetFrameHandle(int i);
    virtual BOOL GetRegionEx(CDC* dc, CRgn* rgn);
    virtual BOOL GetRegion(CDC* dc, CRgn* rgn);
    virtual BOOL GetDeviceRegion(CDC* dc, CRgn* rgn);
    virtual void MoveBy(const SIZE* size);
    virtual int GetPointCount();
    virtual POINT* GetPoint(POINT* out, int i);
    virtual void SetPoint(int i, const POINT* p);
    virtual void SetPointType(int i, int type);
    virtual void Rotate(int degrees);
    virtual void RotateAbout(int degrees, const POINT* centre);
    virtual void Scale(double sx, double sy);
    virtual void SetToolMode(int toolId);
    virtual void Recalc();
    virtual POINT* GetReferencePoint(POINT* out);
    virtual void SetDefaults();
    virtual void Invalidate();
    virtual BOOL CanEditMode(int viewMode);
    virtual void OnLButtonDblClk(UINT keyFlags, int x, int y);
    virtual void OnLButtonDown(UINT keyFlags, int x, int y);
    virtual void OnLButtonUp(UINT keyFlags, int x, int y);
    virtual void OnMouseMove(UINT keyFlags, int x, int y);
    virtual void OnRButtonDown(UINT keyFlags, int x, int y);
    virtual void OnRButtonUp(UINT keyFlags, int x, int y);
    virtual void OnRButtonDblClk(UINT keyFlags, int x, int y);
    virtual BOOL Read(CFile* file, kvoFileHeader* header);
    virtual BOOL Write(CFile* file, kvoFileHeader* header);
    virtual void Deactivate();
    virtual void Serialize(CArchive& ar, kvoDocument* doc);
    virtual void OnDrawContent(CDC* dc);
    virtual POINT* GetBottomPoint(POINT* out);
    virtual POINT* GetTopPoint(POINT* out);
    virtual POINT* GetRightPoint(POINT* out);
    virtual POINT* GetLeftPoint(POINT* out);
    virtual BOOL GetFrameHandleBounds(RECT* out);

    // The box (logical units) that the object's drawing and its hits away
    // from handles keep to, before line width and tolerance; FALSE for kinds
    // that may reach further (open outlines, groups, pictures, balloons...).
    BOOL GetExtentBox(RECT* out);
    // The box hits away from handles keep to, before the near zone: the
    // extent box, or for an open polyline the box of its points.
    BOOL GetHitBox(RECT* out);
    // Of a kind that GetHitBox answers for (given points).
    BOOL HasHitBoxKind() const { return GetBoxUse() != BoxUse::None; }
    // TRUE when the object surely draws nothing inside `clip` (logical,
    // normalised) with `margin` logical units to spare. Selected objects
    // and kinds without a known extent are never culled.
    BOOL IsCulled(const RECT& clip, int margin);
    // The box IsCulled keeps to, grown by the pen and `margin`: the object
    // is culled in a clip that misses it. FALSE where it is never culled.
    BOOL GetCullReach(int margin, int64_t* left, int64_t* top, int64_t* right, int64_t* bottom);
    // The same for what OnDrawContent draws, which leaves out a selected
    // object's frame and handles.
    BOOL GetContentReach(int margin, int64_t* left, int64_t* top, int64_t* right, int64_t* bottom);
    // The part of dc being drawn (logical, normalised) and a margin of 16
    // pixels in logical units, for IsCulled; FALSE on paper, which keeps
    // every call.
    static BOOL GetCullArea(CDC* dc, RECT* clip, int* margin);
    // A clip box normalised, and the 16-pixel margin of dc in logical units.
    static void ToCullArea(CDC* dc, RECT* clip, int* margin);
    // TRUE when p lies beyond the extent box grown by the near zone: no
    // inside or outline hit there (a handle of a selected object may be).
    BOOL MissesHitBox(const POINT& p);
    // The hit box grown by the near zone (and a unit) at the object's view:
    // beyond it MissesHitBox holds. FALSE where GetHitBox is.
    BOOL GetHitReach(int64_t* left, int64_t* top, int64_t* right, int64_t* bottom);

protected:
    // An open polyline's box of points and how far its line ends reach past
    // it; FALSE for other kinds.
    BOOL GetOpenLineBox(RECT* out, int64_t* ends);
    // Both handle lists emptied, their handles deleted.
    void DeleteHandles();
    BOOL IsShown() const { return HasFlags(KVO_VISIBLE | KVO_LIVE); }
    // Whether the first frame handle is shown (FALSE without frame handles).
    BOOL FrameHandlesShown() const
    {
        return m_frameHandles.GetCount() > 0 && (m_frameHandles.GetFlagsAt(0) & KVO_VISIBLE) != 0;
    }
    // How near an outline a point must lie to hit it: the line width, but
    // never less than 16 pixels of the view.
    int GetOutlineTolerance(kvoViewInterface* view);

    kvoViewport* m_pViewport = nullptr;
    kvoGraphicObject* m_pParent = nullptr;
    DWORD m_dwFlags = 0;
    kvoLineDraw m_lineDraw{1, 0, PS_SOLID, FALSE, 0, nullptr};
    kvoFillDraw* m_pFillDraw = nullptr;
    DWORD m_dwKind = 1;
    kvoHandle* m_pCenterHandle = nullptr;
    // Made on first use: see kvoHandleList.
    kvoHandleList m_vertexHandles;
    kvoHandleList m_frameHandles;
    kvoGeometryData m_dragOutline;
    double m_dPivot = 0.0;
    double m_dRotation = 0.0;
    double m_dScaleX = 1.0, m_dScaleY = 1.0;
    POINT m_dragCenter{0, 0};
    POINT m_dragMean{0, 0};
    kvoGeometryData m_points;
    std::vector<int> m_pointTypes;
    POINT m_dragHandleStart{0, 0};
    double m_dDragRatio = 0.0;
    int m_nOption = 0;
    int m_vertexDrag[5] = {0, 0, 0, 0, 0};
    BOOL m_bFirstTrack = TRUE;

private:
    // GetExtentBox's last answer and what it was worked out from; paints
    // and hit tests ask for it per object many times between changes.
    enum class BoxUse { None, HitsOnly, All };
    struct ExtentCache {
        uint64_t points = 0, outline = 0, shape = 0, frame = 0;
        double rotation = 0.0;
        DWORD kind = 0;
        BoxUse use = BoxUse::None;
        BOOL known = FALSE;
        RECT box{0, 0, 0, 0};
    };
    ExtentCache m_extent;
    BoxUse GetBoxUse() const;
    const RECT* CachedBox(BoxUse use);
    BOOL ComputeBox(BoxUse use, RECT* out);
};

// While one lives on a thread, each object's near-zone tolerance is worked
// out through the view once per line width and view, not once per object.
class kvoHitScope {
public:
    kvoHitScope();
    ~kvoHitScope();
    kvoHitScope(const kvoHitScope&) = delete;
    kvoHitScope& operator=(const kvoHitScope&) = delete;

private:
    friend class kvoGraphicObject;
    struct Entry {
        kvoViewInterface* view;
        int width;
        int tolerance;
    };
    std::vector<Entry> m_entries;
};

// kvoHandle, which every object owns for its handles, is a kvoRect; both are
// declared after the base so that users of the base see them complete.
#include "drawing/model/kvoRect.h"
