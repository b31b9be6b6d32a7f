#pragma once

// The leader-line text bar: the style of the text inside each selected
// leader-line text (or of the leader-line text prototype) as in the text bar,
// and below it one of two panels, the leader line's or the text frame's,
// switched by "引き出し線" and "文字枠".

#include "propbars/qelTextToolBar.h"

class QAbstractButton;
class QGroupBox;
class qelLineWnd;
class qelTextWnd;

class qelLineTextToolBar : public qelDrawToolBar {
    Q_OBJECT
public:
    qelLineTextToolBar();
    ~qelLineTextToolBar() override;
    const char* GetClassName() const override { return "qelLineTextToolBar"; }
    BOOL Create(QWidget* parent, UINT id) override;
    void CreateControls() override;
    void EnableControls(BOOL enable) override;
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    void OnNumberCommitted(int id, const CString& text) override;
    // "文字枠" (TRUE) or "引き出し線" (FALSE) was pressed.
    void ShowPanel(BOOL textFrame);

    qelTextStylePart& Style() { return m_style; }
    qelLineWnd* GetLineWnd() const { return m_pLineWnd; }
    qelTextWnd* GetTextWnd() const { return m_pTextWnd; }

private:
    QGroupBox* m_pPanelGroup = nullptr;
    qelLineWnd* m_pLineWnd = nullptr;
    qelTextWnd* m_pTextWnd = nullptr;
    qelTextStylePart m_style;
};
