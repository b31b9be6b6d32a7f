/*
 * Puts four line controls on a child panel and turns each user choice into one EditTargets call on
 * the nearest enclosing drawing bar. The constructor builds the controls from a template;
 * CreateControls has to run after it to find them by id, fill their lists and connect them. A
 * handler looks the bar up anew, gives up when the bar or a needed control is absent or disabled,
 * reads the chosen value once and passes the bar a function that changes one object.
 */
#include "propbars/qelLineWnd.h"

#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoLineComboBox.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelDialogBar.h"
#include "propbars/qelLineEndPainters.h"
#include "propbars/qelNumberComboBox.h"

namespace {

constexpr UINT IDD_LINE_WND = 463;
constexpr int IDC_START_SHAPE = 1093;
constexpr int IDC_LINE_STYLE = 1072;
constexpr int IDC_LINE_WIDTH = 1063;
constexpr int IDC_LINE_COLOR = 1081;
constexpr UINT kColorChosen = 2028;

bool Usable(QWidget* w) { return w && w->isEnabled(); }

// Compares the whole kind before the cast. Null for another kind, so callers test the result
// before using it.
kvoPolygon* LeaderOf(kvoGraphicObject* o)
{
    return o->GetKind() == kvoLineText::KIND ? static_cast<kvoLineText*>(o)->GetLine() : nullptr;
}

} // namespace

class qelLineWnd::ColorListener : public kvoEventNotify {
public:
    explicit ColorListener(qelLineWnd* wnd) : m_wnd(wnd) {}
    int Notify(UINT code, intptr_t, UINT) override
    {
        if (code == kColorChosen)
            m_wnd->OnColorChosen();
        return 0;
    }

private:
    qelLineWnd* m_wnd;
};

qelLineWnd::qelLineWnd(QWidget* parent) : QWidget(parent), m_pColorListener(new ColorListener(this))
{
    BuildBarTemplate(this, IDD_LINE_WND);
    SetDlgCtrlID(this, int(IDD_LINE_WND));
    ApplyBarDarkLook(this);
}

qelLineWnd::~qelLineWnd()
{
    // The listener belongs to this window, not to the well, so the well is detached before the
    // listener is deleted and keeps no dangling pointer.
    if (m_pColorWell)
        m_pColorWell->SetListener(nullptr);
    delete m_pColorListener;
}

qelDrawToolBar* qelLineWnd::Bar() const
{
    // The search starts at the parent and the nearest drawing bar wins.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* bar = qobject_cast<qelDrawToolBar*>(w))
            return bar;
    return nullptr;
}

void qelLineWnd::CreateControls()
{
    m_pStartList = qobject_cast<kvoLineEndComboBox*>(GetDlgItem(this, IDC_START_SHAPE));
    m_pLineStyle = qobject_cast<kvoLineComboBox*>(GetDlgItem(this, IDC_LINE_STYLE));
    m_pWidthBox = qobject_cast<qelNumberComboBox*>(GetDlgItem(this, IDC_LINE_WIDTH));
    m_pColorWell = qobject_cast<kvoColorPicker*>(GetDlgItem(this, IDC_LINE_COLOR));
    // A control that is not found or has another class stays null and is skipped. activated
    // reports user picks only, so selections made by code edit nothing.
    if (m_pStartList) {
        FillLineEndList(m_pStartList);
        connect(m_pStartList, &QComboBox::activated, this, [this] { OnStartShapeChanged(); });
    }
    if (m_pLineStyle) {
        FillLineStyleList(m_pLineStyle);
        connect(m_pLineStyle, &QComboBox::activated, this, [this] { OnLineStyleChanged(); });
    }
    if (m_pWidthBox) {
        FillWidthBox(m_pWidthBox);
        connect(m_pWidthBox, &qelNumberComboBox::committed, this, &qelLineWnd::OnWidthCommitted);
    }
    if (m_pColorWell)
        m_pColorWell->SetListener(m_pColorListener);
}

void qelLineWnd::OnLineStyleChanged()
{
    qelDrawToolBar* bar = Bar();
    // The enabled state of the width box decides for the style list too; the list itself only has
    // to exist.
    if (!bar || !Usable(m_pWidthBox) || !m_pLineStyle)
        return;
    kvoLineDraw* style = m_pLineStyle->GetItemLine(m_pLineStyle->currentIndex());
    if (!style)
        return;
    bar->EditTargets([style](kvoGraphicObject* o) {
        // The object's own line takes the style whatever its kind; a line text passes it on to its
        // leader as well.
        CopyLineStyleKeeping(o->GetLineDraw(), *style);
        if (kvoPolygon* leader = LeaderOf(o))
            CopyLineStyleKeeping(leader->GetLineDraw(), *style);
    });
}

void qelLineWnd::OnWidthCommitted(int id, const CString& text)
{
    qelDrawToolBar* bar = Bar();
    if (id != IDC_LINE_WIDTH || !bar || !Usable(m_pWidthBox))
        return;
    const int width = qelDrawToolBar::WidthFromText(text);
    kvoGraphicObject* defaults = bar->GetDefaultObject();
    bar->EditTargets([width, defaults](kvoGraphicObject* o) {
        // The width reaches the default object and line texts; targets of other kinds stay as they
        // are.
        if (o == defaults || o->GetKind() == kvoLineText::KIND)
            o->GetLineDraw()->SetWidth(width);
    });
}

void qelLineWnd::OnStartShapeChanged()
{
    qelDrawToolBar* bar = Bar();
    if (!bar || !Usable(m_pWidthBox) || !m_pStartList)
        return;
    const int id = LineEndIdOfIndex(m_pStartList->currentIndex());
    // The start shape belongs to the leader, so targets without one are passed over.
    bar->EditTargets([id](kvoGraphicObject* o) {
        if (kvoPolygon* leader = LeaderOf(o)) {
            const kvoDrawLineEnd shape(kvoDrawLineEnd::FindLineEndRecord(id));
            leader->GetFirstLineEnd()->Assign(shape);
        }
    });
}

void qelLineWnd::OnColorChosen()
{
    qelDrawToolBar* bar = Bar();
    if (!bar || !Usable(m_pColorWell))
        return;
    const COLORREF color = m_pColorWell->GetColor();
    bar->EditTargets([color](kvoGraphicObject* o) {
        if (kvoPolygon* leader = LeaderOf(o))
            leader->GetLineDraw()->SetColor(color);
        o->GetLineDraw()->SetColor(color);
    });
}
