#pragma once

// A bar that latches the bitmap buttons among its children by command id.
// It can also host bitmap buttons at the places of its items, with etched
// separators and a control of its own width in an item. The page tabs build
// on it and use only the latching; no bar of the program hosts buttons.

#include "platform/base/Types.h"

#include <QRect>
#include <QWidget>

#include <vector>

class CBitmap;
class CDC;
class CDibToolBarButton;

class CDibToolBar : public QWidget {
    Q_OBJECT
public:
    explicit CDibToolBar(QWidget* parent = nullptr);

    // Latches the child button with that id when its state differs.
    virtual void SetButtonCheck(UINT id, BOOL check);
    // A hosted button's drop-down arrow was pressed; nothing here.
    virtual void OnDropDown(CDibToolBarButton* button, int x, int y);
    // FALSE when no child button has the id.
    BOOL GetButtonCheck(UINT id) const;

    // --- hosting ---
    static constexpr int kButtonCx = 23, kButtonCy = 22, kSeparatorCx = 8;
    // Entry words: command id, normal, hover and disabled bitmap ids,
    // options (kDropDownButton), unused.
    static constexpr UINT kDropDownButton = 0x1;
    // The creation style that makes the buttons disabled.
    static constexpr DWORD kStyleDisabled = 0x08000000;
    using ButtonEntry = UINT[6];

    // The items from the left, 0 for a separator.
    void SetButtons(const UINT* ids, int count);
    int GetItemCount() const { return int(m_items.size()); }
    int CommandToIndex(UINT id) const;
    QRect GetItemRect(int index) const;
    // One button per entry at its item; style kStyleDisabled makes them
    // disabled. FALSE when an entry has no item (the others are made).
    BOOL CreateButtons(int count, const ButtonEntry* entries, DWORD style = 0);
    int GetButtonCount() const { return m_nButtons; }
    // Hands the three bitmaps to the hosted button and repaints it; FALSE
    // (and the bitmaps deleted) when there is no such button.
    BOOL SetButtonBitmaps(UINT id, CBitmap* normal, CBitmap* hover, CBitmap* disabled);
    // Makes the item a place of that width for the control and moves the
    // buttons behind it to their items' new places.
    BOOL SetPlaceholder(UINT id, int width, QWidget* control);

protected:
    CDibToolBarButton* ButtonOf(UINT id) const;
    void paintEvent(QPaintEvent* event) override;
    // The separators as etched vertical lines.
    void DrawSeparators(CDC* dc) const;

private:
    struct Item {
        UINT id;
        int width;
        QWidget* control;
    };
    void PlaceHosted();

    std::vector<Item> m_items;
    int m_nButtons = 0;
};
