#pragma once

// The layouts of the property bars as data: one table of items per bar id,
// positions in dialog units. BuildBarTemplate makes the widgets of a table
// inside a bar and gives each its control id and, for controls, the label
// text or tip as its accessible name.

#include "platform/base/Types.h"

#include <QRect>

class QPushButton;
class QWidget;

enum class qelBarItemKind {
    Label,        // static text
    NoteFrame,    // framed static text
    BlackFrame,   // static frame without text
    InfoBox,      // static text with a border
    PushButton,
    NumberBox,    // qelNumberComboBox
    LineStyle,    // kvoLineComboBox
    ColorWell,    // kvoColorPicker
    FillSwatch,   // the fill swatch (see qelFillSwatch.h)
    CustomEdit,   // CCustomEdit, right-aligned
    LineEndList,  // kvoLineEndComboBox
    FontList,     // CFontCombo
    BitmapButton, // CDibToolBarButton; text is its tip
    CheckBox,     // text is its accessible name; the label stands beside it
    RadioButton,  // likewise
    ColorWell2,   // kvoColorPicker2, with a "no colour" cell
    GroupNote,    // group box around a note
};

struct qelBarItem {
    qelBarItemKind kind;
    int id;            // 0 for labels without one
    const char* text;  // UTF-8; for controls their accessible name
    int x, y, cx, cy;  // dialog units
};

struct qelBarTemplate {
    UINT id;
    int cx, cy;  // dialog units
    const qelBarItem* items;
    int count;
};

// NULL for an id without a table.
const qelBarTemplate* FindBarTemplate(UINT id);

// Dialog units to pixels with the bars' font, as the platform converts them.
QRect DialogUnitsToPixels(const QWidget* w, int x, int y, int cx, int cy);

// Keeps the whole text of a push button in sight: whenever the button is
// sized, its font is made smaller, as far as needed and down to 6 points,
// until every line of its text fits between its edges. Our faces are wider
// than the ones the templates were measured with. Every push button of the
// bars takes it.
void KeepButtonTextWhole(QPushButton* button);

// Creates the items of the table as children of bar and sizes the bar.
// FALSE for an id without a table.
BOOL BuildBarTemplate(QWidget* bar, UINT id);
// The same for a table a bar keeps itself.
void BuildBarItems(QWidget* bar, const qelBarTemplate& t);
