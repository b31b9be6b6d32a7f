#pragma once

// The text bar: font, size, colour, bold, italic, underline, alignment,
// spacing, line spacing, automatic line break and writing direction of the
// selected texts, or of the text prototype when nothing is selected, with
// the text's own frame line and fill below. The style part is shared with
// the leader-line text bar, which edits the text inside each leader.

#include "propbars/qelDialogBar.h"

#include <QObject>

#include <vector>

class CDibToolBarButton;
class CFontCombo;
class QCheckBox;
class QComboBox;
class QRadioButton;
class kvoTextDraw;
struct qelBarTemplate;
struct TextDrawParams;

// A size text in tenths of a millimetre: its leading number as a float,
// truncate(value * 10 + 0.05), so "12.5" gives 125 and "12.36" 123.
int TextSizeFromText(const char* text);
// What the size box shows for a character height: "12.5mm", "0.1mm" for 0
// or less.
CString FormatTextSize(int height);

// What the style switches show for a set of texts (first one first).
struct qelTextStyleShown {
    int alignment = 0;          // 1 to 4; 0 when the texts differ
    bool bold = false;          // the switch's flag and latch; off when mixed
    bool italic = false;
    bool underline = false;     // the first text's flag, kept when mixed
    bool underlineLatched = false;
    bool horizontal = true;     // the first text's direction is not 90
    int lineBreak = 0;          // 0 off, 1 on, 2 the texts differ
};
qelTextStyleShown ShowTextStyles(const std::vector<const TextDrawParams*>& texts);

// The widgets of a bar's table that the plain bar items do not cover.
enum class qelTextItemKind {
    FontList,      // CFontCombo
    DropList,      // QComboBox with "標準", "広く", "狭く"
    CheckBox,      // three-state, changed only by the bar
    Radio,         // QRadioButton without a text
    ClickLabel,    // a label that reports clicks to the bar
    StyleButton,   // CDibToolBarButton
    GroupBox,      // a frame with a title, behind the controls in it
};
struct qelTextItem {
    qelTextItemKind kind;
    int id;
    const char* text; // UTF-8: label, title or tip
    int x, y, cx, cy; // dialog units
};
void BuildTextItems(QWidget* bar, const qelTextItem* items, int count);
// A text bar: the font, size, colour and style buttons both bars have at
// the top, then the bar's own rest; sized as rest says.
void BuildTextBar(qelDialogBar* bar, const qelBarTemplate& rest, const qelTextItem* items, int count);

// The bars' dark grey with white labels and frame titles.
void UseDarkTextLook(QWidget* bar);

// The note under both bars.
constexpr const char* kTextBarNote =
    "※漢字やひらがな、カタカナに欧文fontを設定すると、日本語部分が正しく表示されない場合があります。\n"
    "欧文fontを使用する場合、半角英数のみ記入してください。";

// Renders the style buttons' drawings at size into their bitmap ids (normal,
// hover and disabled); again only when the size changed.
void RegisterTextStylePictures(int width, int height);

// The font, size, colour and style controls of a text bar and the state of
// their switches. It edits, through the bar's edit pattern, the text painter
// that painterOf finds in each target (NULL: the target has none).
class qelTextStylePart : public QObject {
    Q_OBJECT
public:
    using PainterOf = kvoTextDraw* (*)(kvoGraphicObject*);
    qelTextStylePart(qelDrawToolBar* bar, PainterOf painterOf, int lineBreakLabel, int horizontalLabel,
                     int verticalLabel);
    ~qelTextStylePart() override;

    // Binds the bar's items, fills the lists and the size presets.
    void CreateControls();
    void EnableControls(BOOL enable);
    // Shows the targets' text styles; the bar holds its updating flag.
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets);

    void OnFontChanged();
    void OnSizeCommitted(const CString& text);
    // The text colour well's notice; 2028 of item 1082 sets the colour.
    int OnColorNotify(UINT code, UINT ctrlId);
    void OnBold();
    void OnItalic();
    void OnUnderline();
    // 1 left, 2 centre, 3 right, 4 justified.
    void OnAlignment(int alignment);
    void OnSpacing();
    void OnLineSpacing();
    void OnLineBreak();
    // A direction button or its label was clicked.
    void OnDirection(bool horizontalClicked, bool fromLabel);

    CFontCombo* GetFontList() const { return m_pFont; }
    qelNumberComboBox* GetSizeBox() const { return m_pSize; }
    kvoColorPicker* GetColorWell() const { return m_pColor; }
    QComboBox* GetSpacingList() const { return m_pSpacing; }
    QComboBox* GetLineSpacingList() const { return m_pLineSpacing; }
    QCheckBox* GetLineBreakBox() const { return m_pLineBreak; }
    QRadioButton* GetHorizontalButton() const { return m_pHorizontal; }
    QRadioButton* GetVerticalButton() const { return m_pVertical; }
    CDibToolBarButton* GetButton(int id) const;
    const qelTextStyleShown& GetState() const { return m_state; }

private:
    bool Idle() const;
    // Idle, and the font list there and enabled: the switches rest while
    // the in-place input has the focus.
    bool Usable() const;
    void ToggleStyle(bool& flag, int button, int (*with)(int, bool));
    // The edit pattern with change on each target's painter.
    void Edit(const std::function<void(kvoTextDraw*)>& change);
    void ShowAlignment();

    qelDrawToolBar* m_pBar;
    PainterOf m_painterOf;
    int m_nLineBreakLabel, m_nHorizontalLabel, m_nVerticalLabel;
    CFontCombo* m_pFont = nullptr;
    QComboBox* m_pSpacing = nullptr;
    QComboBox* m_pLineSpacing = nullptr;
    QCheckBox* m_pLineBreak = nullptr;
    qelNumberComboBox* m_pSize = nullptr;
    kvoColorPicker* m_pColor = nullptr;
    CDibToolBarButton* m_pButtons[7] = {};
    QRadioButton* m_pHorizontal = nullptr;
    QRadioButton* m_pVertical = nullptr;
    class ColorListener;
    ColorListener* m_pColorListener;
    // The switches: the flags, the alignment, the direction.
    qelTextStyleShown m_state;
};

class qelTextToolBar : public qelDrawToolBar {
    Q_OBJECT
public:
    qelTextToolBar();
    ~qelTextToolBar() override;
    const char* GetClassName() const override { return "qelTextToolBar"; }
    BOOL Create(QWidget* parent, UINT id) override;
    void CreateControls() override;
    void EnableControls(BOOL enable) override;
    void UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets) override;
    void OnNumberCommitted(int id, const CString& text) override;
    // "文字編集": the frame sends it on to the view's text-edit command.
    void OnEditText();

    qelTextStylePart& Style() { return m_style; }

private:
    qelTextStylePart m_style;
};
