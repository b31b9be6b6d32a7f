/*
 * Keeps a property bar and the drawing objects it edits in step. The first show creates the
 * controls and picks a default object; Initialize then reads the targets, meaning the selection or
 * else the default object, into the controls. In the other direction a control's signal reaches a
 * handler, which passes a small change to EditTargets; that wraps it in one modify step, applies
 * it, redraws the view and refreshes the bar. Two shared flags, m_bUpdating and m_bApplying, keep
 * the directions apart: while either is set, edits are ignored, so filling a control cannot write
 * back to the objects.
 */
#include "propbars/qelDialogBar.h"

#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPatternDraw.h"
#include "drawing/model/kvoTextureDraw.h"
#include "drawing/view/kvoColorPicker.h"
#include "drawing/view/kvoLineComboBox.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelBarTemplate.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelFillSwatch.h"
#include "propbars/qelNumberComboBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QShowEvent>

#include <cstdio>

namespace {

constexpr UINT kColorChosen = 2028;
constexpr int IDC_LINE_WIDTH = 1063;
constexpr int IDC_LINE_STYLE = 1072;
constexpr int IDC_LINE_COLOR = 1081;
constexpr int IDC_FILL = 732;
constexpr DWORD kLockedFlag = 0x20;
// Kinds whose fill a chosen fill leaves alone: groups, OLE objects,
// pictures, balloons, banners, symbols, floor plans.
constexpr DWORD kKeepFillKinds = 0x7801C0;

// Sets a flag for a scope.
class FlagScope {
public:
    explicit FlagScope(BOOL& flag) : m_flag(flag) { m_flag = TRUE; }
    // The flag is cleared, not restored, so an inner scope on the same flag would end the outer
    // one's protection early. EditTargets and Apply therefore test the flag before they open a
    // scope.
    ~FlagScope() { m_flag = FALSE; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    BOOL& m_flag;
};

} // namespace

// Brackets a change between BeginModify and EndModify for as long as the object lives. Callers
// pass false for on when nothing is selected, so that a change to the default object alone is not
// recorded.
qelModifyStep::qelModifyStep(qelOwnedPtrArray<kvoGraphicObject>& targets, bool on) : m_on(on)
{
    if (m_on)
        GetCareTaker().BeginModify(targets);
}

qelModifyStep::~qelModifyStep()
{
    if (m_on)
        GetCareTaker().EndModify();
}

// --- qelDialogBar -----------------------------------------------------------------------

qelDialogBar::qelDialogBar() = default;
qelDialogBar::~qelDialogBar() = default;

// With an unknown id the result is FALSE and m_nBarId is not set, though the bar already has its
// new parent.
BOOL qelDialogBar::Create(QWidget* parent, UINT id)
{
    setParent(parent);
    // An explicit hide also keeps Qt from showing the bar along with its parent, so the first show
    // event comes only when the bar itself is wanted.
    hide();
    if (!BuildBarTemplate(this, id))
        return FALSE;
    m_nBarId = id;
    SetDlgCtrlID(this, int(id));
    return TRUE;
}

void qelDialogBar::OnFirstShow() { Initialize(); }

void qelDialogBar::Initialize() { update(); }

void qelDialogBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_bFirstShow) {
        // The flag is cleared after the call, not before: qelDrawToolBar::Initialize creates its
        // controls only while it is still TRUE.
        OnFirstShow();
        m_bFirstShow = FALSE;
    }
}

void qelDialogBar::UseDarkLook() { ApplyBarDarkLook(this); }

// Must run after the children exist. They inherit the dark palette, and this gives all but the
// direct QLabel children the application's palette back; a child added later would stay dark.
void ApplyBarDarkLook(QWidget* w)
{
    const QColor dark(0x40, 0x40, 0x40);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, dark);
    pal.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(pal);
    // A child widget does not paint its Window colour by itself, so the dark background needs
    // this.
    w->setAutoFillBackground(true);
    // Edit and list parts keep the program's colours; labels turn white.
    const QPalette plain = QApplication::palette();
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QLabel*>(child))
            child->setPalette(plain);
}

// --- qelDrawToolBar -----------------------------------------------------------------------

class qelDrawToolBar::ColorListener : public kvoEventNotify {
public:
    explicit ColorListener(qelDrawToolBar* bar) : m_bar(bar) {}
    // The result goes back to the control that sent the notice; codes other than a chosen colour
    // are answered with 0.
    int Notify(UINT code, intptr_t value, UINT ctrlId) override
    {
        return code == kColorChosen ? m_bar->OnColorNotify(value, ctrlId) : 0;
    }

private:
    qelDrawToolBar* m_bar;
};

qelDrawToolBar::qelDrawToolBar(DWORD kind) : m_pColorListener(new ColorListener(this)), m_dwKind(kind) {}

qelDrawToolBar::~qelDrawToolBar()
{
    // The colour well is a child widget and is destroyed only later, by the QWidget base. It must
    // let go of the listener before the listener is deleted.
    if (m_pColorWell)
        m_pColorWell->SetListener(nullptr);
    delete m_pColorListener;
}

BOOL qelDrawToolBar::Create(QWidget* parent, UINT id)
{
    if (!qelDialogBar::Create(parent, id))
        return FALSE;
    if (m_bDarkLook)
        UseDarkLook();
    return TRUE;
}

void qelDrawToolBar::OnFirstShow()
{
    Initialize();
    m_bFirstShow = FALSE;
}

kvoView* qelDrawToolBar::ActiveView() { return g_pDialogBars ? g_pDialogBars->GetActiveKvoView() : nullptr; }

// In Qt isEnabled is also false when a parent is disabled, so a disabled bar makes its handlers
// ignore late signals.
bool qelDrawToolBar::Usable(QWidget* control) { return control && control->isEnabled(); }

// Enabling the bar does not lift a control's own disabled state, so the shared controls are set
// one by one. Those the bar's table lacks are null.
void qelDrawToolBar::EnableControls(BOOL enable)
{
    setEnabled(enable);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pWidthBox, m_pLineStyle, m_pColorWell, m_pFillSwatch})
        if (w)
            w->setEnabled(enable);
}

// Runs once, since a second pass would connect the signals twice and apply every edit twice. A
// control missing from the table, or of another class, leaves its pointer null, so all later code
// tests these pointers.
void qelDrawToolBar::CreateControls()
{
    if (m_bControlsCreated)
        return;
    m_bControlsCreated = TRUE;
    m_pWidthBox = qobject_cast<qelNumberComboBox*>(GetDlgItem(this, IDC_LINE_WIDTH));
    if (m_pWidthBox)
        FillWidthBox(m_pWidthBox);
    m_pLineStyle = qobject_cast<kvoLineComboBox*>(GetDlgItem(this, IDC_LINE_STYLE));
    m_pColorWell = qobject_cast<kvoColorPicker*>(GetDlgItem(this, IDC_LINE_COLOR));
    if (m_pColorWell)
        m_pColorWell->SetListener(m_pColorListener);
    m_pFillSwatch = qobject_cast<qelFillSwatch*>(GetDlgItem(this, IDC_FILL));
    // Every number box of the bar reports through the same handler.
    for (auto* box : findChildren<qelNumberComboBox*>())
        connect(box, &qelNumberComboBox::committed, this, &qelDrawToolBar::OnNumberCommitted);
    // The activated signal comes from a user's choice only, unlike currentIndexChanged, so
    // selecting an entry from code does not come back as an edit.
    if (m_pLineStyle)
        connect(m_pLineStyle, &QComboBox::activated, this, [this] { OnLineStyleChanged(); });
    if (m_pFillSwatch)
        connect(m_pFillSwatch, &qelFillSwatch::fillChosen, this, [this](int id) { OnFillChosen(id); });
}

void qelDrawToolBar::Initialize()
{
    if (m_bFirstShow) {
        CreateControls();
        m_bFirstShow = FALSE;
    }
    // The default object comes from the factory and is never deleted here. With kind 0 there is
    // none, and without a selection the bar then has no target at all.
    if (!m_pDefaultObject && m_dwKind != 0) {
        kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
        m_pDefaultObject = factory->FindPrototype(m_dwKind);
        // A kind without a prototype edits the last one, as the factory's
        // lookup always answered.
        if (!m_pDefaultObject && factory->GetPrototypeCount() > 0)
            m_pDefaultObject = factory->GetPrototype(factory->GetPrototypeCount() - 1);
    }
    // Initialize can run again, so the list is filled only while it is empty.
    if (m_pLineStyle && m_pLineStyle->count() == 0)
        FillLineStyleList(m_pLineStyle);
    if (m_pFillSwatch)
        m_pFillSwatch->show();
    if (m_pDefaultObject)
        m_pDefaultObject->SetFlags(m_pDefaultObject->GetFlags() & ~kLockedFlag);
    qelOwnedPtrArray<kvoGraphicObject> targets(FALSE);
    GetTargets(targets);
    UpdateFromSelection(targets);
}

// The result counts selected objects, not entries in out. Three selected objects give three
// entries and 3; no selection gives the default object as the one entry but 0, which is how
// callers know that no page object is touched. Without an active view out stays empty.
int qelDrawToolBar::GetTargets(qelOwnedPtrArray<kvoGraphicObject>& out)
{
    out.Clear();
    kvoView* view = ActiveView();
    if (!view)
        return 0;
    const std::vector<kvoGraphicObject*> selection = SelectedObjects(view);
    if (!selection.empty()) {
        for (kvoGraphicObject* o : selection)
            out.Add(o);
        return int(selection.size());
    }
    if (m_pDefaultObject)
        out.Add(m_pDefaultObject);
    return 0;
}

// Widths are in tenths of a millimetre: 5 gives "0.5mm", 10 gives "1mm" and 25 gives "2.5mm".
// Whole millimetres carry no decimal, matching the entries of FillWidthBox.
CString qelDrawToolBar::FormatWidth(int width)
{
    char text[32];
    if (width == 0)
        std::snprintf(text, sizeof text, "0mm");
    else if (width % 10 == 0)
        std::snprintf(text, sizeof text, "%1.fmm", width / 10.0);
    else
        std::snprintf(text, sizeof text, "%.1fmm", width / 10.0);
    return CString(text);
}

int qelDrawToolBar::WidthFromText(const char* text)
{
    const float value = float(qelNumberComboBox::ValueOf(text));
    // The small addition makes up for float rounding before the cut to an integer. A value of 0.7
    // is stored as 0.69999999, so times ten it would be cut to 6; with 0.05 added it gives 7.
    // Further decimals are dropped: 0.76 gives 7 as well.
    return int(value * 10.0 + 0.05);
}

// Tells whether two fills look alike enough for the swatch to show one for both. A missing fill on
// either side counts as different, even when both are missing, and so do image fills, whose
// content is not compared.
BOOL qelDrawToolBar::SameFill(kvoFillDraw* a, kvoFillDraw* b)
{
    // The kind words carry the base class's bit too: the fill's own bit decides.
    if (!a || !b || a->GetKind() != b->GetKind() || (a->GetKind() & KVO_FILL_IMAGE))
        return FALSE;
    // Both kinds are equal from here on, so the kind of a also decides the casts of b.
    const DWORD kind = a->GetKind();
    if (kind & KVO_FILL_BRUSH) {
        auto* x = static_cast<kvoBrushDraw*>(a);
        auto* y = static_cast<kvoBrushDraw*>(b);
        return x->GetStyle() == y->GetStyle() && x->GetColor() == y->GetColor() && x->GetHatch() == y->GetHatch() &&
               x->GetPatternIndex() == y->GetPatternIndex();
    }
    if (kind & KVO_FILL_GRADIENT) {
        auto* x = static_cast<kvoGradientDraw*>(a);
        auto* y = static_cast<kvoGradientDraw*>(b);
        return x->GetColor1() == y->GetColor1() && x->GetColor2() == y->GetColor2() &&
               x->GetGradientType() == y->GetGradientType();
    }
    if (kind & KVO_FILL_PATTERN) {
        auto* x = static_cast<kvoPatternDraw*>(a);
        auto* y = static_cast<kvoPatternDraw*>(b);
        return x->GetIndex() == y->GetIndex() && x->GetForeColor() == y->GetForeColor() &&
               x->GetBackColor() == y->GetBackColor();
    }
    if (kind & KVO_FILL_TEXTURE)
        return static_cast<kvoTextureDraw*>(a)->GetIndex() == static_cast<kvoTextureDraw*>(b)->GetIndex();
    return TRUE;
}

// Shows the targets in two passes: the first writes each target's values, leaving those of the
// last, and the second resets what differs from the first target. Widths 5, 5 and 10 leave "1mm"
// after the first pass, and the third target then clears the box. Every target must have a line
// draw object, as it is used unchecked.
void qelDrawToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    if (targets.GetCount() == 0)
        return;
    // The flag stays set for both passes, so a control that signals while being filled changes no
    // object.
    FlagScope updating(m_bUpdating);
    for (kvoGraphicObject* t : targets) {
        kvoLineDraw* line = t->GetLineDraw();
        if (m_pColorWell)
            m_pColorWell->SetColor(line->GetColor());
        if (m_pFillSwatch)
            m_pFillSwatch->SetFill(t->GetFillDraw());
        if (m_pLineStyle)
            m_pLineStyle->SelectLineStyle(line);
        if (m_pWidthBox)
            m_pWidthBox->SetValueText(FormatWidth(line->GetWidth()));
    }
    if (targets.GetCount() < 2)
        return;
    kvoGraphicObject* first = targets.GetAt(0);
    kvoLineDraw* firstLine = first->GetLineDraw();
    for (int i = 1; i < targets.GetCount(); ++i) {
        kvoGraphicObject* t = targets.GetAt(i);
        kvoLineDraw* line = t->GetLineDraw();
        const bool sameColor = line->GetColor() == firstLine->GetColor();
        // Colour and style are reset together: a difference in either puts the list on its first
        // entry and the well on colour 0. Later targets never undo a reset.
        if (!sameColor || line->GetStyle() != firstLine->GetStyle()) {
            if (m_pLineStyle && m_pLineStyle->count() > 0)
                m_pLineStyle->setCurrentIndex(0);
            if (m_pColorWell)
                m_pColorWell->SetColor(0);
        }
        if (line->GetWidth() != firstLine->GetWidth() && m_pWidthBox)
            m_pWidthBox->ClearText();
        if (!SameFill(t->GetFillDraw(), first->GetFillDraw()) && m_pFillSwatch) {
            kvoBrushDraw black(COLORREF(0));
            m_pFillSwatch->SetFill(&black);
        }
    }
}

// Every edit made by a single control goes through here. FALSE means that it was ignored because
// the bar is being filled or another edit is running; TRUE is returned even when no object was
// found to change.
BOOL qelDrawToolBar::EditTargets(const std::function<void(kvoGraphicObject*)>& change, BOOL updateBar, BOOL toDefault)
{
    if (m_bUpdating || m_bApplying)
        return FALSE;
    qelOwnedPtrArray<kvoGraphicObject> targets(FALSE);
    const bool selection = GetTargets(targets) > 0;
    {
        // The block ends the modify step before the view is redrawn and the bar refreshed. Inside
        // it, m_bApplying is cleared first and EndModify follows.
        qelModifyStep step(targets, selection);
        FlagScope applying(m_bApplying);
        // The default object is left out of the loop so that it is changed once at most, and not
        // at all when toDefault is FALSE, even if it is the only target.
        for (kvoGraphicObject* t : targets)
            if (t != m_pDefaultObject)
                change(t);
        if (toDefault && m_pDefaultObject)
            change(m_pDefaultObject);
    }
    if (kvoView* view = ActiveView()) {
        // A change to the default object alone does not mark the document as modified.
        if (selection)
            view->SetModifiedFlag();
        view->Redraw();
    }
    // Refreshing waits until m_bApplying is clear, so the bar reads the finished state of all
    // targets.
    if (selection && updateBar && g_pDialogBars)
        g_pDialogBars->UpdateBar();
    return TRUE;
}

void qelDrawToolBar::ApplyInOneStep()
{
    if (m_bUpdating || m_bApplying)
        return;
    qelOwnedPtrArray<kvoGraphicObject> targets(FALSE);
    const bool selection = GetTargets(targets) > 0;
    {
        qelModifyStep step(targets, selection);
        // Apply sets m_bApplying itself and returns at once if it is already set, so this method
        // must not set it first.
        Apply(targets);
    }
    if (kvoView* view = ActiveView()) {
        if (selection)
            view->SetModifiedFlag();
        view->Redraw();
    }
}

// The objects come in the page's child order, and the first of them is the one UpdateFromSelection
// compares the rest with. Without a view or a current page the list is empty.
std::vector<kvoGraphicObject*> SelectedObjects(kvoView* view)
{
    std::vector<kvoGraphicObject*> out;
    kvoPaper* page = view ? view->GetCurrentPage() : nullptr;
    if (!page)
        return out;
    for (int i = 0; i < page->GetChildCount(); ++i)
        if (kvoGraphicObject* o = page->GetChild(i); o && o->HasFlags(KVO_SELECTED | KVO_VISIBLE | KVO_LIVE))
            out.push_back(o);
    return out;
}

// The entries are written as FormatWidth writes them, so a current width of 10 reads the same as
// the entry "1mm".
void FillWidthBox(qelNumberComboBox* box)
{
    for (const char* t : {"0.1mm", "0.3mm", "0.5mm", "0.7mm", "1mm", "2mm", "3mm", "4mm", "5mm", "7mm", "10mm"})
        box->AddString(t);
}

void FillLineStyleList(kvoLineComboBox* list)
{
    int n = 0;
    const kvoLineDraw* const* styles = GetNamedLineStyles(&n);
    // The list only draws from the styles; it never changes them.
    for (int i = 0; i < n; ++i)
        list->AddItem(const_cast<kvoLineDraw*>(styles[i]), i);
}

// CopyFrom may replace width and colour along with the style, so both are saved first and put back
// afterwards.
void CopyLineStyleKeeping(kvoLineDraw* target, const kvoLineDraw& style)
{
    const int width = target->GetWidth();
    const COLORREF color = target->GetColor();
    target->CopyFrom(style);
    target->SetWidth(width);
    target->SetColor(color);
}

// Other controls' colours are answered with 1 and left alone. An ignored choice gives 0. The
// colour is read from the well, not from the notice's value.
int qelDrawToolBar::OnColorNotify(intptr_t, UINT ctrlId)
{
    if (ctrlId != IDC_LINE_COLOR)
        return 1;
    if (m_bUpdating || m_bApplying || !Usable(m_pColorWell))
        return 0;
    const COLORREF color = m_pColorWell->GetColor();
    EditTargets([color](kvoGraphicObject* o) { o->GetLineDraw()->SetColor(color); });
    return 1;
}

void qelDrawToolBar::OnLineStyleChanged()
{
    if (!Usable(m_pLineStyle))
        return;
    // The line belongs to the list's entry and is only read; each target gets a copy of its style.
    // An index without a line changes nothing.
    kvoLineDraw* style = m_pLineStyle->GetItemLine(m_pLineStyle->currentIndex());
    if (!style)
        return;
    EditTargets([style](kvoGraphicObject* o) { CopyLineStyleKeeping(o->GetLineDraw(), *style); });
}

void qelDrawToolBar::OnNumberCommitted(int id, const CString& text)
{
    if (id != IDC_LINE_WIDTH || !Usable(m_pWidthBox))
        return;
    const int width = WidthFromText(text);
    EditTargets([width](kvoGraphicObject* o) { o->GetLineDraw()->SetWidth(width); });
}

// Choosing no fill removes the fill from every target, whatever its kind, while a real fill passes
// over the kinds in kKeepFillKinds: a kind with bit 0x40 keeps its own. Each object gets its own
// clone, so fills are not shared. The result is -1 when the edit ran and 0 when it was ignored.
int qelDrawToolBar::OnFillChosen(int id)
{
    if (id != IDC_FILL || !Usable(m_pFillSwatch))
        return 0;
    kvoFillDraw* fill = m_pFillSwatch->GetFill();
    const BOOL done = EditTargets([fill](kvoGraphicObject* o) {
        if (!fill)
            o->SetFillDraw(nullptr);
        else if (!(o->GetKind() & kKeepFillKinds))
            o->SetFillDraw(fill->Clone());
    });
    return done ? -1 : 0;
}

// Writes the bar's fill, colour and line style to all targets and then to the default object,
// which must exist. The width is not written. The caller provides the modify step and the redraw.
void qelDrawToolBar::Apply(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    if (m_bUpdating || m_bApplying || targets.GetCount() == 0 || !m_pDefaultObject)
        return;
    FlagScope applying(m_bApplying);
    kvoFillDraw* fill = m_pFillSwatch ? m_pFillSwatch->GetFill() : nullptr;
    kvoLineDraw* style = m_pLineStyle && m_pLineStyle->currentIndex() >= 0
                             ? m_pLineStyle->GetItemLine(m_pLineStyle->currentIndex())
                             : nullptr;
    auto applyTo = [&](kvoGraphicObject* o, bool isDefault) {
        if (m_pFillSwatch) {
            // In a bar with a fill swatch this return skips the line settings too, so such an
            // object stays entirely unchanged.
            if (!isDefault && (o->GetKind() & 0x100))
                return;
            kvoFillDraw* own = o->GetFillDraw();
            // An object keeps its fill if that fill is an image or text, or if its kind has bit
            // 0x40 or 0x80. This holds back a new fill for all objects, but holds back removal
            // only for the default object.
            const bool keptKind = (own && (own->GetKind() & (KVO_FILL_IMAGE | KVO_FILL_TEXT))) ||
                                  (o->GetKind() & 0xC0);
            if (fill) {
                if (!keptKind)
                    o->SetFillDraw(fill->Clone());
            } else if (!isDefault || !keptKind) {
                o->SetFillDraw(nullptr);
            }
        }
        if (m_pColorWell)
            o->GetLineDraw()->SetColor(m_pColorWell->GetColor());
        // The style comes after the colour, because CopyLineStyleKeeping preserves the colour just
        // set.
        if (style)
            CopyLineStyleKeeping(o->GetLineDraw(), *style);
    };
    for (kvoGraphicObject* t : targets)
        if (t != m_pDefaultObject)
            applyTo(t, false);
    applyTo(m_pDefaultObject, true);
}
