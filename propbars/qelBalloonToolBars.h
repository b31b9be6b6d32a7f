#pragma once

// The bars of speech balloons: the common line and fill controls and the
// button that opens the text dialog on the balloons' text; the bar of
// balloons with a rounded-rectangle body also edits the body's corner size.

#include "propbars/qelDialogBar.h"
#include "platform/textdraw/TextDrawParams.h"

#include <vector>

class QLineEdit;
class QPushButton;
class kvoText;

// A text style as the text dialog takes it, with its own strings.
struct qelTextStyle {
    TextDrawParams params;  // face and text are not used: see Block
    CString face;
    CString text;
    COLORREF color = 0;

    // The block with face and text pointing at this style's strings.
    TextDrawParams Block() const;
};

// The style of a text object.
qelTextStyle TextStyleOf(const kvoText* text);
// The style the dialog opens with for several balloons: the first one's,
// with a neutral value in each field where another one differs.
qelTextStyle MergeTextStyles(const std::vector<qelTextStyle>& styles);

class qelBalloonToolBar : public qelDrawToolBar {
    Q_OBJECT
public:
    qelBalloonToolBar();
    ~qelBalloonToolBar() override;

    BOOL Create(QWidget* parent, UINT id) override;
    void CreateControls() override;
    void Apply(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    // "文字の詳細設定...": the text dialog on the balloons' text.
    void OnTextDetails();

    QPushButton* GetTextButton() const { return m_pTextButton; }
    kvoText* GetTextCopy() const { return m_pTextCopy; }

protected:
    // The text copy becomes a clone of target's text.
    void TakeTextCopy(kvoGraphicObject* target);

    QPushButton* m_pTextButton = nullptr;
    kvoText* m_pTextCopy = nullptr;
    // The balloons' texts differed when the dialog opened: an empty text
    // coming back leaves each balloon its own.
    bool m_bKeepOwnTexts = false;
};

class qelRectBalloonToolBar : public qelBalloonToolBar {
    Q_OBJECT
public:
    const char* GetClassName() const override { return "qelRectBalloonToolBar"; }
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
};

class qelRoundRectBalloonToolBar : public qelBalloonToolBar {
    Q_OBJECT
public:
    const char* GetClassName() const override { return "qelRoundRectBalloonToolBar"; }
    void CreateControls() override;
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    // Every change of the corner edit's text.
    void OnCornerChanged();

    QLineEdit* GetCornerEdit() const { return m_pCornerEdit; }

private:
    QLineEdit* m_pCornerEdit = nullptr;
};
