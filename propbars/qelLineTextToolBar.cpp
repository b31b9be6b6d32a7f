/*
 * Builds the leader-line text bar and shows the selected object's values in it. Create lays out
 * the controls and the two panel buttons from the tables below; CreateControls then finds them by
 * id, makes the two panels inside the group box and connects the buttons, so it must run after
 * Create. Text style work is passed on to m_style, while line and frame values go to the two
 * panels. The panels stay null if the group box is not found, which is why the methods test them
 * before use.
 */
#include "propbars/qelLineTextToolBar.h"

#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoText.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoLineComboBox.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelLineEndPainters.h"
#include "propbars/qelLineWnd.h"
#include "propbars/qelNumberComboBox.h"
#include "propbars/qelTextWnd.h"
#include "resources/textbar/TextBarIds.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>

#include <iterator>

namespace {

// Handed to m_style in the constructor as its way from a selected object to the text painter
// inside it; null when the object yields no text.
kvoTextDraw* PainterOfLineText(kvoGraphicObject* o)
{
    kvoText* text = TextOfLineText(o);
    return text ? text->GetTextDraw() : nullptr;
}

using B = qelBarItemKind;
using T = qelTextItemKind;

const qelBarItem kLineTextBarPlain[] = {
    {B::Label, 0, "字間", 5, 113, 20, 9},
    {B::Label, 0, "行間", 5, 128, 20, 9},
    {B::Label, IDC_TEXTBAR_NOTE, kTextBarNote, 6, 275, 68, 72},
};

// The check box and radio buttons are just 10 units wide, so their wording stands on separate
// labels beside them. The ids of those three labels are also given to m_style in the constructor
// and must stay in step.
const qelTextItem kLineTextBarItems[] = {
    {T::DropList, IDC_TEXTBAR_SPACING, "字間", 27, 111, 48, 13},
    {T::DropList, IDC_TEXTBAR_LINESPACING, "行間", 27, 126, 48, 13},
    {T::CheckBox, IDC_TEXTBAR_LINEBREAK, "自動改行する", 5, 142, 10, 10},
    {T::ClickLabel, IDC_LINETEXTBAR_LINEBREAK_LABEL, "自動改行する", 16, 143, 59, 9},
    {T::Radio, IDC_TEXTBAR_HORIZONTAL, "横書", 5, 155, 10, 10},
    {T::ClickLabel, IDC_LINETEXTBAR_HORIZONTAL_LABEL, "横書", 16, 156, 20, 9},
    {T::Radio, IDC_TEXTBAR_VERTICAL, "縦書", 40, 155, 10, 10},
    {T::ClickLabel, IDC_LINETEXTBAR_VERTICAL_LABEL, "縦書", 51, 156, 20, 9},
    {T::GroupBox, IDC_LINETEXTBAR_PANEL_GROUP, "", 4, 184, 72, 85},
    {T::GroupBox, IDC_TEXTBAR_NOTE_GROUP, "", 2, 268, 76, 81},
};

const qelBarTemplate kLineTextBarTemplate{IDD_LINE_TEXT_BAR, 80, 350, kLineTextBarPlain,
                                          int(std::size(kLineTextBarPlain))};

// The two push-like switches of the panels; neither is down at first.
QPushButton* PanelButton(QButtonGroup* group, QWidget* bar, int id, const char* text, int x, int cx)
{
    auto* button = new QPushButton(QString::fromUtf8(text), bar);
    button->setCheckable(true);
    // A group of their own: the direction buttons beside them stay as they are.
    group->addButton(button);
    button->setGeometry(DialogUnitsToPixels(bar, x, 168, cx, 14));
    button->setAccessibleName(button->text());
    button->setToolTip(button->text());
    SetDlgCtrlID(button, id);
    return button;
}

} // namespace

qelLineTextToolBar::qelLineTextToolBar()
    : qelDrawToolBar(kvoLineText::KIND), m_style(this, &PainterOfLineText, IDC_LINETEXTBAR_LINEBREAK_LABEL,
                                                 IDC_LINETEXTBAR_HORIZONTAL_LABEL, IDC_LINETEXTBAR_VERTICAL_LABEL)
{
}

qelLineTextToolBar::~qelLineTextToolBar() = default;

BOOL qelLineTextToolBar::Create(QWidget* parent, UINT id)
{
    // Refused before anything is changed, so a wrong id leaves the bar without parent or controls.
    if (id != IDD_LINE_TEXT_BAR)
        return FALSE;
    setParent(parent);
    hide();
    BuildTextBar(this, kLineTextBarTemplate, kLineTextBarItems, int(std::size(kLineTextBarItems)));
    // The bar owns the group as its parent and deletes it with itself.
    auto* panels = new QButtonGroup(this);
    PanelButton(panels, this, IDC_LINETEXTBAR_FRAME_PANEL, "文字枠", 3, 31);
    PanelButton(panels, this, IDC_LINETEXTBAR_LEADER_PANEL, "引き出し線", 35, 42);
    m_nBarId = id;
    SetDlgCtrlID(this, int(id));
    UseDarkTextLook(this);
    return TRUE;
}

void qelLineTextToolBar::CreateControls()
{
    // A second run would connect the panel buttons again.
    if (m_bControlsCreated)
        return;
    qelDrawToolBar::CreateControls();
    m_style.CreateControls();
    m_pPanelGroup = qobject_cast<QGroupBox*>(GetDlgItem(this, IDC_LINETEXTBAR_PANEL_GROUP));
    if (m_pPanelGroup && !m_pLineWnd) {
        // The group box is the parent of both panels and deletes them; the bar's own pointers do
        // not own them.
        m_pLineWnd = new qelLineWnd(m_pPanelGroup);
        m_pTextWnd = new qelTextWnd(m_pPanelGroup);
        // One dialog unit in from the corner, so that the panels do not cover the group box's top
        // and left edges.
        const QPoint inside = DialogUnitsToPixels(this, 1, 1, 0, 0).topLeft();
        for (QWidget* panel : std::initializer_list<QWidget*>{m_pLineWnd, m_pTextWnd}) {
            panel->move(inside);
            panel->setFont(font());
        }
        // The panels are named as the buttons that show them.
        m_pLineWnd->setAccessibleName(QString::fromUtf8("引き出し線"));
        m_pTextWnd->setAccessibleName(QString::fromUtf8("文字枠"));
        m_pLineWnd->CreateControls();
        m_pTextWnd->CreateControls();
        // Must follow the making of both panels, since ShowPanel does nothing while either is
        // missing. The text frame's panel is the one seen first, though neither button is down
        // yet.
        ShowPanel(TRUE);
    }
    for (int id : {IDC_LINETEXTBAR_FRAME_PANEL, IDC_LINETEXTBAR_LEADER_PANEL})
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(this, id)))
            connect(button, &QAbstractButton::clicked, this,
                    [this, id] { ShowPanel(id == IDC_LINETEXTBAR_FRAME_PANEL); });
}

void qelLineTextToolBar::ShowPanel(BOOL textFrame)
{
    if (!m_pLineWnd || !m_pTextWnd)
        return;
    // The two calls take opposite values, so one panel is shown at a time in the same place.
    m_pTextWnd->setVisible(textFrame);
    m_pLineWnd->setVisible(!textFrame);
}

void qelLineTextToolBar::EnableControls(BOOL enable)
{
    qelDrawToolBar::EnableControls(enable);
    m_style.EnableControls(enable);
    for (QWidget* panel : std::initializer_list<QWidget*>{m_pLineWnd, m_pTextWnd})
        if (panel)
            for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                control->setEnabled(enable);
}

void qelLineTextToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::UpdateFromSelection(targets);
    // With nothing selected the controls here keep their last values.
    if (targets.GetCount() == 0)
        return;
    // Marks the changes below as coming from the selection and not from the user; it has to be
    // cleared again at the end.
    m_bUpdating = TRUE;
    m_style.UpdateFromSelection(targets);
    for (kvoGraphicObject* t : targets) {
        // The kind must match exactly before the cast below. With several leader-line texts each
        // overwrites the values of the one before, so the last one's remain.
        if (t->GetKind() != kvoLineText::KIND)
            continue;
        auto* leader = static_cast<kvoLineText*>(t);
        if (m_pLineWnd) {
            if (m_pLineWnd->GetStartList() && leader->GetLine())
                m_pLineWnd->GetStartList()->setCurrentIndex(
                    LineEndIndexOfId(leader->GetLine()->GetFirstLineEnd()->nId));
            if (m_pLineWnd->GetWidthBox())
                m_pLineWnd->GetWidthBox()->SetValueText(FormatWidth(leader->GetLineDraw()->GetWidth()));
            if (m_pLineWnd->GetLineStyleList())
                m_pLineWnd->GetLineStyleList()->SelectLineStyle(leader->GetLineDraw());
            if (m_pLineWnd->GetColorWell())
                m_pLineWnd->GetColorWell()->SetColor(leader->GetLineDraw()->GetColor());
        }
        if (m_pTextWnd)
            m_pTextWnd->ShowTarget(leader);
    }
    m_bUpdating = FALSE;
}

void qelLineTextToolBar::OnNumberCommitted(int id, const CString& text)
{
    // The size box belongs to the text style; the other number boxes are left to the base class.
    if (id == IDC_TEXTBAR_SIZE)
        m_style.OnSizeCommitted(text);
    else
        qelDrawToolBar::OnNumberCommitted(id, text);
}
