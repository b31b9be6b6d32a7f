#pragma once

// Drop-down lists that show line styles and line ends as pictures. The items
// keep a line style, or a function that draws one kind of line end; neither
// list owns what it keeps.

#include "platform/base/Geometry.h"

#include <QComboBox>
#include <QStyledItemDelegate>

class CDC;
class kvoLineDraw;

// Draws a line from (x1, y1) to (x2, y2) with one kind of line end.
using LineEndDrawFunc = void (*)(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour);

// The colours of an item: normal, selected or disabled.
struct kvoComboItemColours {
    COLORREF text;
    COLORREF background;
};
kvoComboItemColours kvoComboColoursFor(bool selected, bool disabled);

class kvoComboDelegate;

// What both lists share: the item drawing and the closed box's face.
class kvoPictureComboBox : public QComboBox {
    Q_OBJECT
public:
    kvoPictureComboBox(QWidget* parent, int itemHeight);

    // A drop-down list at rect (its height is that of the open list).
    BOOL Create(DWORD style, const RECT& rect, QWidget* parent, UINT id);
    UINT GetId() const { return m_nId; }
    int GetItemHeight() const { return m_nItemHeight; }
    // Draws item index (-1: nothing but the background) into rect of image.
    void DrawItem(QImage* image, const QRect& rect, int index, bool selected, bool focused);

protected:
    // The content of one item inside the shrunk rectangle, in colour.
    virtual void DrawContent(QImage* image, const QRect& inner, int index, COLORREF colour) = 0;
    void paintEvent(QPaintEvent* event) override;

    int m_nItemHeight;
    UINT m_nId = 0;
};

class kvoLineComboBox : public kvoPictureComboBox {
    Q_OBJECT
public:
    explicit kvoLineComboBox(QWidget* parent = nullptr);

    void AddItem(kvoLineDraw* line, int index);
    kvoLineDraw* GetItemLine(int index) const;
    // Selects the first item of the line's pen style; nothing changes when none has it.
    void SelectLineStyle(const kvoLineDraw* line);

protected:
    void DrawContent(QImage* image, const QRect& inner, int index, COLORREF colour) override;
};

class kvoLineEndComboBox : public kvoPictureComboBox {
    Q_OBJECT
public:
    explicit kvoLineEndComboBox(int option = 0, QWidget* parent = nullptr);

    void AddItem(LineEndDrawFunc draw, int index);
    LineEndDrawFunc GetItemFunc(int index) const;

protected:
    void DrawContent(QImage* image, const QRect& inner, int index, COLORREF colour) override;

private:
    int m_nOption;
};
