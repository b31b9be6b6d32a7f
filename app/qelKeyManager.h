#pragma once

// The editing view's keyboard: arrows move the selection (or scroll when
// nothing is selected), Tab cycles the selection, Backspace and Esc step
// back in the current tool, PageUp and PageDown scroll a page. Nothing
// happens while Ctrl and Shift are both held.

#include "drawing/model/kvoKeyManager.h"

class qelView;

// Logical units one arrow press moves the selection: 1 cm.
constexpr int kArrowStep = 100;

class qelKeyManager : public kvoKeyManager {
public:
    explicit qelKeyManager(qelView* view) : m_pView(view) {}
    ~qelKeyManager() override = default;

    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT, UINT, UINT) override {}

    // FALSE when nothing is selected (the caller scrolls). Only unlocked
    // objects move, as one undo step; a selection of locked objects alone
    // records nothing, leaves the document unmodified, and still answers
    // TRUE so that the view does not scroll either.
    BOOL MoveSelection(int dx, int dy);
    // Selects the next (previous) live, visible object of the page after
    // the first selected one, wrapping; the first one when nothing was
    // selected. Its index, -1 on a page without such objects.
    int CycleSelection(BOOL forward);

    // Keys outside this manager's table go on to next (not owned; NULL: none).
    void SetNext(kvoKeyManager* next) { m_pNext = next; }

private:
    // The bar of the view's frame steps one line or page.
    void Scroll(int bar, int action);

    qelView* m_pView;
    kvoKeyManager* m_pNext = nullptr;
};
