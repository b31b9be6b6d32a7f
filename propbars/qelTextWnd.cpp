/*
 * Builds the frame-and-fill controls from a table, shows one leader-line text's values in them and
 * turns each user choice into an edit of the enclosing bar's targets. The constructor only creates
 * the widgets; CreateControls must run afterwards to find them by id, fill the lists and connect
 * the signals, and until then the control pointers are null and ShowTarget sets nothing. Each
 * handler finds the bar, checks its own control, reads the chosen value once and hands EditTargets
 * a function that applies it to one object. Line style, width and colour go to the text inside the
 * leader, while the fill goes to the leader-line object itself.
 */
#include "propbars/qelTextWnd.h"

#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoText.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoLineComboBox.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelFillSwatch.h"
#include "propbars/qelNumberComboBox.h"
#include "resources/textbar/TextBarIds.h"

#include <iterator>

namespace {

constexpr int IDC_FRAME_STYLE = 1072;
constexpr int IDC_FRAME_WIDTH = 1063;
constexpr int IDC_FRAME_COLOR = 1081;
constexpr int IDC_FRAME_FILL = 732;
constexpr UINT kColorChosen = 2028;

using K = qelBarItemKind;
// Positions and sizes are in the same units as the 85 by 100 template. Captions have id 0 because
// nothing looks them up; the four controls carry the ids that CreateControls and the handlers
// compare against.
const qelBarItem kTextWndItems[] = {
    {K::Label, 0, "枠線種", 1, 1, 30, 9},
    {K::LineStyle, IDC_FRAME_STYLE, "枠線種", 1, 11, 70, 14},
    {K::Label, 0, "枠線太さ", 1, 31, 29, 9},
    {K::NumberBox, IDC_FRAME_WIDTH, "枠線太さ", 31, 30, 40, 14},
    {K::Label, 0, "枠線色", 1, 48, 29, 9},
    {K::ColorWell, IDC_FRAME_COLOR, "枠線色", 31, 47, 40, 12},
    {K::Label, 0, "枠内塗り", 1, 66, 29, 9},
    {K::FillSwatch, IDC_FRAME_FILL, "枠内塗り", 31, 63, 40, 16},
};
const qelBarTemplate kTextWndTemplate{IDD_TEXT_WND, 85, 100, kTextWndItems, int(std::size(kTextWndItems))};

// Qt also reports a widget as disabled when one of its parents is, so disabling the whole panel
// stops edits from each control.
bool Usable(QWidget* w) { return w && w->isEnabled(); }

} // namespace

kvoText* TextOfLineText(kvoGraphicObject* o)
{
    // The kind is tested before the cast, so callers may pass an object of another kind, or null,
    // and need only check the result.
    return o && o->GetKind() == kvoLineText::KIND ? static_cast<kvoLineText*>(o)->GetText() : nullptr;
}

class qelTextWnd::ColorListener : public kvoEventNotify {
public:
    explicit ColorListener(qelTextWnd* wnd) : m_wnd(wnd) {}
    int Notify(UINT code, intptr_t, UINT ctrlId) override
    {
        // Other codes and other control ids are ignored; only 2028 from item 1081 starts an edit.
        if (code == kColorChosen && ctrlId == UINT(IDC_FRAME_COLOR))
            m_wnd->OnColorChosen();
        return 0;
    }

private:
    qelTextWnd* m_wnd;
};

qelTextWnd::qelTextWnd(QWidget* parent) : QWidget(parent), m_pColorListener(new ColorListener(this))
{
    BuildBarItems(this, kTextWndTemplate);
    SetDlgCtrlID(this, int(IDD_TEXT_WND));
    ApplyBarDarkLook(this);
}

qelTextWnd::~qelTextWnd()
{
    // The colour well is a child widget, destroyed by the QWidget base after this body has run. It
    // must let go of the listener before the listener is deleted.
    if (m_pColorWell)
        m_pColorWell->SetListener(nullptr);
    delete m_pColorListener;
}

qelDrawToolBar* qelTextWnd::Bar() const
{
    // Looked up on each call and not stored, so the nearest enclosing bar is found even if the
    // panel was given another parent.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* bar = qobject_cast<qelDrawToolBar*>(w))
            return bar;
    return nullptr;
}

void qelTextWnd::CreateControls()
{
    m_pLineStyle = qobject_cast<kvoLineComboBox*>(GetDlgItem(this, IDC_FRAME_STYLE));
    m_pWidthBox = qobject_cast<qelNumberComboBox*>(GetDlgItem(this, IDC_FRAME_WIDTH));
    m_pColorWell = qobject_cast<kvoColorPicker*>(GetDlgItem(this, IDC_FRAME_COLOR));
    m_pFillSwatch = qobject_cast<qelFillSwatch*>(GetDlgItem(this, IDC_FRAME_FILL));
    if (m_pLineStyle) {
        FillLineStyleList(m_pLineStyle);
        // The activated signal comes from a user's choice and not from a selection made in code,
        // so ShowTarget can set the list without starting an edit.
        connect(m_pLineStyle, &QComboBox::activated, this, [this] { OnLineStyleChanged(); });
    }
    if (m_pWidthBox) {
        FillWidthBox(m_pWidthBox);
        connect(m_pWidthBox, &qelNumberComboBox::committed, this, &qelTextWnd::OnWidthCommitted);
    }
    if (m_pColorWell)
        m_pColorWell->SetListener(m_pColorListener);
    if (m_pFillSwatch)
        connect(m_pFillSwatch, &qelFillSwatch::fillChosen, this, &qelTextWnd::OnFillChosen);
}

void qelTextWnd::ShowTarget(kvoGraphicObject* lineText)
{
    kvoText* text = TextOfLineText(lineText);
    // For an object that is not a leader-line text the controls keep what they showed before.
    if (!text)
        return;
    kvoLineDraw* frame = text->GetLineDraw();
    if (m_pWidthBox)
        m_pWidthBox->SetValueText(qelDrawToolBar::FormatWidth(frame->GetWidth()));
    if (m_pLineStyle)
        m_pLineStyle->SelectLineStyle(frame);
    if (m_pColorWell)
        m_pColorWell->SetColor(frame->GetColor());
    if (m_pFillSwatch)
        m_pFillSwatch->SetFill(lineText->GetFillDraw());
}

void qelTextWnd::OnLineStyleChanged()
{
    qelDrawToolBar* bar = Bar();
    // An index of -1 means that no row is selected, so there is no style to copy.
    if (!bar || !Usable(m_pLineStyle) || m_pLineStyle->currentIndex() < 0)
        return;
    kvoLineDraw* style = m_pLineStyle->GetItemLine(m_pLineStyle->currentIndex());
    if (!style)
        return;
    bar->EditTargets([style](kvoGraphicObject* o) {
        if (kvoText* text = TextOfLineText(o))
            CopyLineStyleKeeping(text->GetLineDraw(), *style);
    });
}

void qelTextWnd::OnWidthCommitted(int id, const CString& text)
{
    qelDrawToolBar* bar = Bar();
    if (id != IDC_FRAME_WIDTH || !bar || !Usable(m_pWidthBox))
        return;
    // The text is converted once, before the edit, so each target gets the same width.
    const int width = qelDrawToolBar::WidthFromText(text);
    bar->EditTargets([width](kvoGraphicObject* o) {
        if (kvoText* t = TextOfLineText(o))
            t->GetLineDraw()->SetWidth(width);
    });
}

void qelTextWnd::OnColorChosen()
{
    qelDrawToolBar* bar = Bar();
    if (!bar || !Usable(m_pColorWell))
        return;
    const COLORREF color = m_pColorWell->GetColor();
    bar->EditTargets([color](kvoGraphicObject* o) {
        if (kvoText* text = TextOfLineText(o))
            text->GetLineDraw()->SetColor(color);
    });
}

void qelTextWnd::OnFillChosen(int id)
{
    qelDrawToolBar* bar = Bar();
    if (id != IDC_FRAME_FILL || !bar || !Usable(m_pFillSwatch))
        return;
    kvoFillDraw* fill = m_pFillSwatch->GetFill();
    bar->EditTargets([fill](kvoGraphicObject* o) {
        // Each target gets its own clone, so no two share a fill object with each other or with
        // the swatch. A null fill is passed on as null.
        if (o->GetKind() == kvoLineText::KIND)
            o->SetFillDraw(fill ? fill->Clone() : nullptr);
    });
}
