#pragma once

// The text-frame panel of the leader-line text bar: the outline of the text
// inside each leader (style, width, colour) and the fill under it. Like the
// leader-line panel it has no targets of its own: it edits those of the bar
// that holds it, with that bar's flags, undo step and default object.

#include "platform/text/CString.h"

#include <QWidget>

class kvoColorPicker;
class kvoGraphicObject;
class kvoLineComboBox;
class kvoText;
class qelDrawToolBar;
class qelFillSwatch;
class qelNumberComboBox;

class qelTextWnd : public QWidget {
    Q_OBJECT
public:
    // Built from template 1335 as a child of parent, inside a drawing bar.
    explicit qelTextWnd(QWidget* parent);
    ~qelTextWnd() override;

    void CreateControls();
    // Shows a leader-line text's frame and fill.
    void ShowTarget(kvoGraphicObject* lineText);

    void OnLineStyleChanged();
    void OnWidthCommitted(int id, const CString& text);
    // The colour well chose a colour (code 2028).
    void OnColorChosen();
    void OnFillChosen(int id);

    kvoLineComboBox* GetLineStyleList() const { return m_pLineStyle; }
    qelNumberComboBox* GetWidthBox() const { return m_pWidthBox; }
    kvoColorPicker* GetColorWell() const { return m_pColorWell; }
    qelFillSwatch* GetFillSwatch() const { return m_pFillSwatch; }

private:
    // The bar above this panel; NULL outside one.
    qelDrawToolBar* Bar() const;

    kvoLineComboBox* m_pLineStyle = nullptr;
    qelNumberComboBox* m_pWidthBox = nullptr;
    kvoColorPicker* m_pColorWell = nullptr;
    qelFillSwatch* m_pFillSwatch = nullptr;
    class ColorListener;
    ColorListener* m_pColorListener = nullptr;
};

// The text inside a leader-line text; NULL for any other object.
kvoText* TextOfLineText(kvoGraphicObject* o);
