/*
 * Edits a copy of one text block's drawing parameters in a modal dialog. SetTextDrawParams takes
 * the copy, the first show event puts it into the controls, and DoModal returns once the user has
 * closed the dialog. Clicks on style, alignment, direction and spacing change the copy at once,
 * while font, size and text are read from their controls in accept. Call GetTextDrawParams only
 * after IDOK, because after a cancel the copy may already hold some of the user's clicks.
 */
#include "propbars/qelTextDialog.h"

#include "controls/CFontCombo.h"
#include "controls/CPushedButton.h"
#include "platform/ui/ControlId.h"
#include "platform/textdraw/StyleBits.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelNumberComboBox.h"
#include "resources/view/ViewIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <iterator>

namespace {


// The underline list: shown text and the block's value, in list order.
struct UnderlineItem {
    const char* text;
    int value;
};
// The combo is filled in this order, so a combo index is also an index into this table. The
// block's value is looked up here in both directions and need not equal the index.
constexpr UnderlineItem kUnderlines[] = {
    {"なし", textdraw::kUnderlineNone},         {"直線", textdraw::kUnderlineSolid},
    {"破線", textdraw::kUnderlineDashed},       {"点線", textdraw::kUnderlineDotted},
    {"破線1", textdraw::kUnderlineLongDash},    {"破線2", textdraw::kUnderlineDashDot},
    {"波線", textdraw::kUnderlineWavy},         {"二重線", textdraw::kUnderlineDouble},
};

// The stored spacing is the index plus one, for characters and lines alike: "標準" is 1, "狭く" is 3.
// Reordering the items would change the meaning of stored values.
constexpr const char* kSpacingItems[] = {"標準", "広く", "狭く"};

struct AlignButton {
    int id;
    const char* text;
};
// The position plus one is the alignment value, 1 for left to 4 for justified. The loops over
// these buttons count to four, so the table and m_pAlign must keep that length.
constexpr AlignButton kAlignButtons[] = {
    {IDC_TEXTDLG_LEFT, "左"}, {IDC_TEXTDLG_CENTRE, "中"}, {IDC_TEXTDLG_RIGHT, "右"}, {IDC_TEXTDLG_JUSTIFY, "均等"}};

// The block's text keeps CR LF line breaks; the edit works with LF.
QString ShownText(const CString& text)
{
    QString shown = ToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

CString StoredText(QString shown)
{
    // Existing CR LF pairs are reduced to LF first; otherwise the next step would turn them into
    // CR CR LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQString(shown);
}

} // namespace

int HeightFromSizeText(const CString& text)
{
    // Truncated towards zero: 12.55mm is 125. A number beyond what the block
    // holds stops at its limit instead of wrapping round.
    const double tenths = qelNumberComboBox::ValueOf(text.GetString()) * 10.0;
    // Only NaN differs from itself, and atof does accept the text "nan". It must not reach the
    // conversion to int, which is undefined for it.
    if (!(tenths == tenths))
        return 0;
    return int(std::clamp(tenths, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

int qelColorNotifyText::Notify(UINT code, intptr_t, UINT ctrlId)
{
    // The colour is kept in m_textColor, apart from m_params, and GetTextDrawParams does not
    // return it.
    if (code == KVO_NOTIFY_COLOR_CHOOSE && ctrlId == UINT(IDC_TEXTDLG_COLOR))
        m_pDialog->m_textColor = m_pDialog->m_pColor->GetColor();
    return 0;
}

qelTextDialog::qelTextDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("文字の詳細設定");
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_TEXT_DIALOG));

    m_pEdit = NamedItem(new QPlainTextEdit(this), IDC_TEXTDLG_TEXT, "文字");
    m_pEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pEdit->setMinimumHeight(90);

    m_pVertical = NamedItem(new QRadioButton(QString::fromUtf8("縦書"), this), IDC_TEXTDLG_VERTICAL, "縦書");
    m_pHorizontal = NamedItem(new QRadioButton(QString::fromUtf8("横書"), this), IDC_TEXTDLG_HORIZONTAL, "横書");
    m_pLineBreak = NamedItem(new QCheckBox(QString::fromUtf8("自動改行する"), this), IDC_TEXTDLG_LINEBREAK, "自動改行する");
    m_pLock = NamedItem(new QCheckBox(QString::fromUtf8("位置ロック"), this), IDC_TEXTDLG_LOCK, "位置ロック");

    m_pFont = NamedItem(new CFontCombo(this), IDC_TEXTDLG_FONT, "フォント");
    m_pSize = NamedItem(new qelNumberComboBox(this), IDC_TEXTDLG_SIZE, "サイズ");
    m_pColor = new kvoColorPicker(this);
    m_pColor->Create(0, RECT{0, 0, 60, 22}, this, UINT(IDC_TEXTDLG_COLOR));
    NamedItem(m_pColor, IDC_TEXTDLG_COLOR, "色");

    m_pBold = NamedItem(new CPushedButton(this), IDC_TEXTDLG_BOLD, "太字");
    m_pBold->SetWindowText("太字"_sj);
    m_pItalic = NamedItem(new CPushedButton(this), IDC_TEXTDLG_ITALIC, "斜体");
    m_pItalic->SetWindowText("斜体"_sj);
    for (CPushedButton* b : {m_pBold, m_pItalic})
        b->setFixedSize(40, 24);
    for (int i = 0; i < 4; ++i) {
        m_pAlign[i] = NamedItem(new QPushButton(QString::fromUtf8(kAlignButtons[i].text), this), kAlignButtons[i].id,
                                kAlignButtons[i].text);
        // Push buttons in a QDialog are auto-default unless told otherwise, and one that has the
        // focus would take Enter away from the default button.
        m_pAlign[i]->setAutoDefault(false);
        // The chosen alignment is shown with setDown, not with a check state.
        m_pAlign[i]->setCheckable(false);
        m_pAlign[i]->setFixedWidth(40);
    }

    m_pSpacing = NamedItem(new QComboBox(this), IDC_TEXTDLG_SPACING, "字間");
    m_pLineSpacing = NamedItem(new QComboBox(this), IDC_TEXTDLG_LINESPACING, "行間");
    for (const char* text : kSpacingItems) {
        m_pSpacing->addItem(QString::fromUtf8(text));
        m_pLineSpacing->addItem(QString::fromUtf8(text));
    }
    m_pUnderline = NamedItem(new QComboBox(this), IDC_TEXTDLG_UNDERLINE, "下線");
    for (const UnderlineItem& u : kUnderlines)
        m_pUnderline->addItem(QString::fromUtf8(u.text));
    QLabel* underlineLabel = NamedLabel("下線", this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pEdit, 0, 0, 1, 8);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(m_pVertical);
    row2->addWidget(m_pHorizontal);
    row2->addSpacing(12);
    row2->addWidget(m_pLineBreak);
    row2->addWidget(m_pLock);
    row2->addStretch();
    grid->addLayout(row2, 1, 0, 1, 8);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(NamedLabel("フォント", this));
    row3->addWidget(m_pFont, 1);
    row3->addWidget(NamedLabel("サイズ", this));
    row3->addWidget(m_pSize);
    row3->addWidget(NamedLabel("色", this));
    row3->addWidget(m_pColor);
    grid->addLayout(row3, 2, 0, 1, 8);
    auto* row4 = new QHBoxLayout;
    QLabel* styleLabel = NamedLabel("スタイル", this);
    SetDlgCtrlID(styleLabel, IDC_TEXTDLG_STYLE_LABEL);
    row4->addWidget(styleLabel);
    row4->addWidget(m_pBold);
    row4->addWidget(m_pItalic);
    row4->addSpacing(12);
    row4->addWidget(NamedLabel("配置", this));
    for (QPushButton* b : m_pAlign)
        row4->addWidget(b);
    row4->addStretch();
    grid->addLayout(row4, 3, 0, 1, 8);
    auto* row5 = new QHBoxLayout;
    row5->addWidget(NamedLabel("字間", this));
    row5->addWidget(m_pSpacing);
    row5->addWidget(NamedLabel("行間", this));
    row5->addWidget(m_pLineSpacing);
    row5->addWidget(underlineLabel);
    row5->addWidget(m_pUnderline);
    row5->addStretch();
    grid->addLayout(row5, 4, 0, 1, 8);
    // The underline stays in the block as it came; the list is kept but not shown.
    underlineLabel->hide();
    m_pUnderline->hide();

    grid->addLayout(AddOkCancelButtons(this), 5, 0, 1, 8);

    // m_nStyleBits alone holds the bold and italic state. A click flips the bit and the look of
    // both buttons is then derived from it, so they cannot drift apart.
    connect(m_pBold, &CPushedButton::clicked, this, [this] {
        m_nStyleBits ^= textdraw::kBoldBit;
        ShowStyleButtons();
    });
    connect(m_pItalic, &CPushedButton::clicked, this, [this] {
        m_nStyleBits ^= textdraw::kItalicBit;
        ShowStyleButtons();
    });
    // The index is captured by value; the first button sends 1, the last 4.
    for (int i = 0; i < 4; ++i)
        connect(m_pAlign[i], &QPushButton::clicked, this, [this, i] { OnAlignment(i + 1); });
    connect(m_pVertical, &QRadioButton::clicked, this, [this] { OnDirection(textdraw::kDirectionVertical); });
    connect(m_pHorizontal, &QRadioButton::clicked, this, [this] { OnDirection(textdraw::kDirectionHorizontal); });
    // activated comes only from a user's pick. The selections made in OnInitDialog therefore write
    // nothing back, and a stored value that the list cannot show survives until the user chooses
    // another.
    connect(m_pSpacing, &QComboBox::activated, this, [this](int index) { m_params.charSpacing = index + 1; });
    connect(m_pLineSpacing, &QComboBox::activated, this, [this](int index) { m_params.lineSpacing = index + 1; });
    connect(m_pUnderline, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(std::size(kUnderlines)))
            m_params.underline = kUnderlines[index].value;
    });
    // clicked, unlike toggled, is not emitted by setChecked, so filling the dialog leaves the
    // parameter as it was.
    connect(m_pLineBreak, &QCheckBox::clicked, this, [this](bool on) { m_params.lineBreak = on ? 1 : 0; });
}

qelTextDialog::~qelTextDialog() = default;

void qelTextDialog::SetTextDrawParams(const TextDrawParams& params)
{
    m_params = params;
    // Face and text are copied into strings of the dialog, with null taken as empty, because the
    // caller's buffers need not outlive this call. The style is unpacked into bits that the
    // buttons can flip one at a time.
    m_strFace = params.face ? CString(params.face) : CString();
    m_strText = params.text ? CString(params.text) : CString();
    m_nCharHeight = params.charHeight;
    m_nStyleBits = textdraw::BitsFromStyle(params.style);
}

BOOL qelTextDialog::GetTextDrawParams(TextDrawParams& params) const
{
    // The whole copy goes out first, then the fields kept apart replace theirs. Face and text
    // point into this dialog's strings: they hold only while the dialog lives and those strings
    // stay unchanged, so copy them before it is destroyed. The device context passed in earlier is
    // not handed back.
    params = m_params;
    params.face = m_strFace.GetString();
    params.text = m_strText.GetString();
    params.dc = nullptr;
    params.charHeight = m_nCharHeight;
    return TRUE;
}

int qelTextDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void qelTextDialog::showEvent(QShowEvent* event)
{
    // A dialog can be shown more than once. Filling it again would add the size presets twice and
    // overwrite what the user has entered, so parameters have to be set before the first show.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void qelTextDialog::OnInitDialog()
{
    m_pColor->SetListener(&m_notify);
    m_pColor->SetColor(m_textColor);

    m_pFont->AttachFontList(nullptr);
    m_pFont->FillList();
    // Selecting by name needs the filled list, so this comes last of the three.
    m_pFont->SelectFontName(m_strFace);

    ShowStyleButtons();
    for (int i = 0; i < 4; ++i)
        m_pAlign[i]->setDown(m_params.alignment == i + 1);

    // Any direction other than vertical shows as horizontal, but the stored value changes only
    // when the user clicks one of the two buttons.
    const bool vertical = m_params.direction == textdraw::kDirectionVertical;
    m_pVertical->setChecked(vertical);
    m_pHorizontal->setChecked(!vertical);

    // A value outside a list selects nothing in it.
    auto select = [](QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); };
    // Stored values start at 1: 2 selects index 1, while 0 gives index -1 and leaves the box
    // without a selection.
    select(m_pLineSpacing, m_params.lineSpacing - 1);
    select(m_pSpacing, m_params.charSpacing - 1);
    // An unknown underline value leaves -1 here and remains untouched in m_params.
    int underline = -1;
    for (int i = 0; i < int(std::size(kUnderlines)); ++i)
        if (kUnderlines[i].value == m_params.underline)
            underline = i;
    select(m_pUnderline, underline);

    m_pLineBreak->setChecked(m_params.lineBreak != 0);
    if (m_bHideLock)
        m_pLock->hide();

    // The presets go in before SetValueText, which selects an item of equal value and appends a
    // new one only when it finds none.
    for (const char* preset : kTextSizePresets)
        m_pSize->AddString(preset);
    char size[64];
    // Heights are tenths of a millimetre: 125 shows as "12.5mm". Zero or less shows as "0.1mm", so
    // confirming without a change stores 1.
    if (m_nCharHeight <= 0)
        std::snprintf(size, sizeof size, "0.1mm");
    else
        std::snprintf(size, sizeof size, "%.1fmm", m_nCharHeight / 10.0);
    m_pSize->SetValueText(size);

    m_pEdit->setPlainText(ShownText(m_strText));
    // The whole text is selected and has the focus, so typing at once replaces it.
    m_pEdit->selectAll();
    m_pEdit->ensureCursorVisible();
    m_pEdit->setFocus();
}

void qelTextDialog::ShowStyleButtons()
{
    m_pBold->SetPushed((m_nStyleBits & textdraw::kBoldBit) != 0);
    m_pItalic->SetPushed((m_nStyleBits & textdraw::kItalicBit) != 0);
}

void qelTextDialog::OnAlignment(int alignment)
{
    // Qt has already released the clicked button by the time clicked arrives, so it is pressed
    // down again here while the other three are raised.
    for (int i = 0; i < 4; ++i)
        m_pAlign[i]->setDown(i + 1 == alignment);
    m_params.alignment = alignment;
}

void qelTextDialog::OnDirection(int direction)
{
    const bool vertical = direction == textdraw::kDirectionVertical;
    m_pVertical->setChecked(vertical);
    m_pHorizontal->setChecked(!vertical);
    m_params.direction = direction;
}

void qelTextDialog::accept()
{
    // Everything is read before the base call ends the dialog; a cancel skips this and leaves
    // font, size and text as they were set.
    m_pFont->GetSelectedFontName(m_strFace);
    CString size;
    m_pSize->GetText(size);
    // The current text of the box is read directly, so a size typed but not yet committed counts
    // too. Text without a leading number gives 0.
    m_nCharHeight = HeightFromSizeText(size);
    m_strText = StoredText(m_pEdit->toPlainText());
    // The flipped bits return to m_params only here, so until then its style is the one that was
    // set.
    m_params.style = textdraw::StyleFromBits(m_nStyleBits);
    QDialog::accept();
}
