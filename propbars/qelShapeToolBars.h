#pragma once

// The bars of rectangles, polygons, ellipses, rounded rectangles, groups,
// OLE objects and of selections of different kinds. Only the rounded
// rectangle adds a control of its own, the corner size.

#include "propbars/qelDialogBar.h"

class CCustomEdit;

#define QEL_SHAPE_BAR(Name, kind, dark)                                                                               \
    class Name : public qelDrawToolBar {                                                                              \
    public:                                                                                                           \
        Name() : qelDrawToolBar(kind) {}                                                                              \
        const char* GetClassName() const override { return #Name; }                                                   \
        BOOL Create(QWidget* parent, UINT id) override                                                                \
        {                                                                                                             \
            if (!qelDrawToolBar::Create(parent, id))                                                                  \
                return FALSE;                                                                                         \
            if (dark)                                                                                                 \
                UseDarkLook();                                                                                        \
            return TRUE;                                                                                              \
        }                                                                                                             \
    };

QEL_SHAPE_BAR(qelRectToolBar, 0x3, true)
QEL_SHAPE_BAR(qelPolygonToolBar, 0x5, true)
QEL_SHAPE_BAR(qelEllipseToolBar, 0x11003, true)
QEL_SHAPE_BAR(qelGroupToolBar, 0x43, true)
// The OLE bar keeps the program's colours.
QEL_SHAPE_BAR(qelOleToolBar, 0xA3, false)
// No default object: with nothing selected it changes nothing.
QEL_SHAPE_BAR(qelMultiToolBar, 0, true)

#undef QEL_SHAPE_BAR

class qelRoundRectToolBar : public qelDrawToolBar {
    Q_OBJECT
public:
    qelRoundRectToolBar() : qelDrawToolBar(0x10803) {}
    const char* GetClassName() const override { return "qelRoundRectToolBar"; }
    BOOL Create(QWidget* parent, UINT id) override;
    void CreateControls() override;
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    // The edit reported Enter, Tab or focus loss (message 0x04DE): 1 handled
    // or another id, 0 ignored.
    int OnCornerText(int id, const CString& text);
    CCustomEdit* GetCornerEdit() const { return m_pCornerEdit; }

private:
    CCustomEdit* m_pCornerEdit = nullptr;
    // The user typed since the edit last showed the selection.
    bool m_bCornerEdited = false;
};
