#pragma once

// The library's tool bar: buttons by command id, and ordinary controls (a
// combo box, a colour picker) in place of a button.

#include "platform/base/Geometry.h"

#include <QIcon>
#include <QToolBar>

#include <vector>

constexpr UINT TBBS_BUTTON = 0x00;
constexpr UINT TBBS_SEPARATOR = 0x01;

class kvoToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit kvoToolBar(QWidget* parent = nullptr);

    // One button per id, 0 for a separator; the icons come from SetButtonIcon.
    BOOL SetButtons(const UINT* ids, int count);
    void SetButtonIcon(UINT id, const QIcon& icon, const QString& tip);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    int GetCount() const { return int(m_items.size()); }
    // A separator of width cx pixels in place of item index, or a button again.
    void SetButtonInfo(int index, UINT id, UINT style, int width);
    // The item's rectangle in the bar's client pixels.
    RECT GetItemRect(int index) const;
    QAction* GetItemAction(int index) const;

    // Item nID becomes a separator cx wide holding the control, made by its
    // own Create at (-cx, -cy) - (-2, 0) and placed at the item's left + 2;
    // FALSE (the separator stays) when the control cannot be made.
    template <class Control>
    BOOL AddControl(DWORD style, Control* control, UINT nID, int cx, int cy)
    {
        const int index = CommandToIndex(nID);
        if (index < 0 || !control)
            return FALSE;
        SetButtonInfo(index, nID, TBBS_SEPARATOR, cx);
        if (!control->Create(style, RECT{-cx, -cy, -2, 0}, this, nID))
            return FALSE;
        PlaceControl(control, index);
        return TRUE;
    }

private:
    struct Item {
        UINT id;
        QAction* action;
        QWidget* slot; // the separator's space, when it is one
    };
    void PlaceControl(QWidget* control, int index);

    std::vector<Item> m_items;
};
