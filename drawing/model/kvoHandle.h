#pragma once

// The small square that marks a vertex, a frame position or the rotation
// centre of a selected object. Its hit square is 8 x 8 pixels at the zoom of
// its viewport, rebuilt whenever it is recalculated or drawn.

#include "drawing/model/kvoRect.h"

class kvoHandle : public kvoRect {
public:
    kvoHandle();
    kvoHandle(const kvoHandle& other);

    // handleBits: one of the KVO_*_HANDLE bits. FALSE without a parent.
    BOOL Create(const POINT* position, kvoViewport* owner, kvoGraphicObject* parent, DWORD handleBits);
    const POINT& GetPosition() const { return m_position; }
    // The hit square worked out around squareAt, then the centre set to
    // position: where a deferred handle's moves left it.
    void Place(const POINT& squareAt, const POINT& position);

    kvoGraphicObject* Clone() override;
    void MoveTo(const POINT* target, int anchor) override;
    void MoveBy(const SIZE* size) override;
    POINT* GetCenter(POINT* out) override;
    BOOL HitTestInside(int x, int y) override;
    void OnDraw(CDC* dc) override;
    void Recalc() override;
    virtual kvoHandle* HitTestPoint(int x, int y);

private:
    void SetSquare(const RECT& r);

    POINT m_position{0, 0};
};
