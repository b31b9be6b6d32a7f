#pragma once

// The speech balloon: a body (a rectangle, a rounded rectangle or an
// ellipse) with a text inside and a pointed tail of three points, a tip and
// two base points on the body's outline. The balloon's own points, which are
// drawn, filled and hit like a polygon's, are the body's outline with the
// tail run inserted; they are rebuilt from the body and the tail handles at
// every recalculation. Body and text belong to the balloon and never show as
// objects of their own.

#include "drawing/model/kvoPolygon.h"

class kvoText;

// Where the ray from the body's centre in the clock direction angle meets
// the body's outline, and the index of the outline edge that holds it. FALSE
// when there is no body or no outline, or no edge answers.
BOOL GetOutlinePointAtAngle(kvoGraphicObject* body, int angle, POINT* out, int* outEdge);

class kvoBalloon : public kvoPolygon {
public:
    static constexpr DWORD KIND = 0x80005;

    explicit kvoBalloon(kvoViewport* owner);
    kvoBalloon(const kvoBalloon& other);

    kvoGraphicObject* GetBody() const { return m_pBody; }
    kvoText* GetText() const { return m_pText; }
    // The tail handles: the first three vertex handles, in this order.
    kvoHandle* GetTipHandle() { return GetVertexHandle(0); }
    kvoHandle* GetBaseHandle1() { return GetVertexHandle(1); }
    kvoHandle* GetBaseHandle2() { return GetVertexHandle(2); }
    int GetTipIndex() const { return m_nTipIndex; }
    int GetBase1Index() const { return m_nBase1Index; }
    int GetBase2Index() const { return m_nBase2Index; }

    BOOL Flip(int mode) override;
    ~kvoBalloon() override;
    kvoGraphicObject* HitTest(const POINT* pt) override;
    void OnDraw(CDC* dc) override;
    void DrawHandle(CDC* dc) override;
    void DrawFrame(CDC* dc, kvoLineDraw* line) override;
    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    kvoGraphicObject* Clone() override;
    void BeginTrack(int dragMode, kvoGraphicObject* handle) override;
    // A dragged base handle lands on the body's outline; the caller reads
    // where from the handle.
    void Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc) override;
    void EndTrack(int dragMode, kvoGraphicObject* handle) override;
    void MoveBy(const SIZE* size) override;
    void RotateAbout(int degrees, const POINT* centre) override;
    void Scale(double sx, double sy) override;
    void SetToolMode(int toolId) override;
    void Recalc() override;
    // A body other than a rectangle, rounded rectangle or ellipse, a text
    // that is not a text, or a tail not of three points fails the read.
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
    void OnDrawContent(CDC* dc) override;
    // The outline is derived from body and tail, so an inserted point does
    // not stay; the tail handles stay at the head of the handle list.
    void InsertVertex(int after, const POINT* p, int pointType) override;

    // Builds the balloon around body, which it takes over; the body held
    // before is deleted. FALSE for a body with an empty outline: the
    // balloon then has no handles and no tail.
    virtual BOOL SetBody(kvoGraphicObject* body, kvoViewport* owner, DWORD flags);
    // The own points from the body's outline and the tail.
    virtual void BuildOutline(int unused);
    // Offsets of the body's points after each step of a body resize.
    virtual void OnBodyPointsMoved(const std::vector<POINT>& offsets);

private:
    BOOL IsTailHandle(kvoGraphicObject* handle);
    void DrawBody(CDC* dc);
    // A new text from the text prototype, with no line and no fill.
    void MakeText();
    // The body's own handles stand behind the balloon's and never show.
    void HideBodyHandles();
    // Handles past the three of the tail have no place in a balloon.
    void TrimVertexHandles();

    kvoGraphicObject* m_pBody = nullptr;
    kvoText* m_pText = nullptr;
    int m_nTipIndex = 0;
    int m_nBase1Index = 0;
    int m_nBase2Index = 0;
};
