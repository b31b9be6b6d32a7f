#pragma once

// The small line panel of leader-line texts: line style, line width, the
// shape at the start of the leader and the line colour. It has no targets of
// its own: it edits those of the drawing bar that holds it, with that bar's
// flags, undo step and default object.

#include "platform/text/CString.h"

#include <QWidget>

class kvoColorPicker;
class kvoLineComboBox;
class kvoLineEndComboBox;
class qelDrawToolBar;
class qelNumberComboBox;

class qelLineWnd : public QWidget {
    Q_OBJECT
public:
    // Built from template 463 as a child of parent, inside a drawing bar.
    explicit qelLineWnd(QWidget* parent);
    ~qelLineWnd() override;

    void CreateControls();

    void OnLineStyleChanged();
    void OnWidthCommitted(int id, const CString& text);
    void OnStartShapeChanged();
    // The colour well chose a colour (code 2028).
    void OnColorChosen();

    kvoLineComboBox* GetLineStyleList() const { return m_pLineStyle; }
    qelNumberComboBox* GetWidthBox() const { return m_pWidthBox; }
    kvoLineEndComboBox* GetStartList() const { return m_pStartList; }
    kvoColorPicker* GetColorWell() const { return m_pColorWell; }

private:
    // The bar above this window; NULL outside one.
    qelDrawToolBar* Bar() const;

    kvoLineEndComboBox* m_pStartList = nullptr;
    kvoLineComboBox* m_pLineStyle = nullptr;
    qelNumberComboBox* m_pWidthBox = nullptr;
    kvoColorPicker* m_pColorWell = nullptr;
    class ColorListener;
    ColorListener* m_pColorListener = nullptr;
};
