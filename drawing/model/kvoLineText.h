#pragma once

// A leader line with a text box at its end: a group of exactly two children,
// an open polyline (child 0) and a text (child 1). The box sits beside the
// line's last point, vertically centred on it, on the left when that point
// is the line's leftmost and on the right otherwise. The group lends its line
// style to the line and paints its fill under the text; the text keeps no
// fill of its own. The group's handles stand on the line's vertices and on
// three of the box's frame handles, and drags go on to the child that owns
// the handle.

#include "drawing/model/kvoGroup.h"

class kvoPolygon;
class kvoText;

class kvoLineText : public kvoGroup {
public:
    static constexpr DWORD KIND = 0x40043;

    kvoLineText();
    kvoLineText(const kvoLineText& other);

    kvoPolygon* GetLine() const { return m_pLine; }
    kvoText* GetText() const { return m_pText; }
    // Set by the select tool on a moving copy grabbed by its box: the move
    // then drags only the line's end.
    BOOL IsTextGrabbed() const { return m_bTextGrabbed; }
    void SetTextGrabbed(BOOL grabbed) { m_bTextGrabbed = grabbed; }
    // Puts a text in the place of child 1; the old one is deleted. The new
    // text loses its fill: the box shows the group's.
    void ReplaceText(kvoText* text);
    // Vertex handle i is deleted from the group's own list, after the line
    // lost that vertex.
    void RemoveVertexHandle(int i);

    // Moves box beside the line's last point: 1 when it went to the left,
    // 5 when it went to the right.
    int PlaceTextRect(RECT* box);

    // Builds the line from the points and a default text box at its end.
    BOOL SetPoints(const POINT* points, int n, kvoViewport* owner, DWORD flags) override;
    ~kvoLineText() override;
    kvoGraphicObject* HitTest(const POINT* pt) override;
    void OnDraw(CDC* dc) override;
    void DrawFrame(CDC* dc, kvoLineDraw* line) override;
    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    BOOL HitTestInside(int x, int y) override;
    BOOL HitTestOutline(int x, int y) override;
    kvoGraphicObject* Clone() override;
    void BeginTrack(int dragMode, kvoGraphicObject* handle) override;
    void Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc) override;
    void EndTrack(int dragMode, kvoGraphicObject* handle) override;
    BOOL HitTestRect(const RECT* rc, int unused) override;
    void SetToolMode(int toolId) override;
    void Recalc() override;
    BOOL CanEditMode(int viewMode) override;
    // A record whose children are not one polyline followed by one text is
    // damaged and fails the read.
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
    // The whole record, parts included, in documents as in plain files.
    void Serialize(CArchive& ar, kvoDocument* doc) override;
    void OnDrawContent(CDC* dc) override;
    BOOL GetFrameHandleBounds(RECT* out) override;

private:
    void DrawParts(CDC* dc);
    // The text's content and frame line without any fill of its own.
    void DrawTextPart(CDC* dc);
    void RebuildHandles();

    BOOL m_bTextGrabbed = FALSE;
    kvoPolygon* m_pLine = nullptr;
    kvoText* m_pText = nullptr;
};
