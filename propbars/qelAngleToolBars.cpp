/*
 * Runs the arc, chord and pie tool bars from a table that gives each bar its kind bits and says
 * whether it has line-end lists. UpdateFromSelection carries the selected shapes' angles and line
 * ends into the controls and holds m_bUpdating meanwhile. Edits flow back two ways:
 * OnNumberCommitted writes one angle through EditTargets, and Apply writes both line ends to the
 * targets and the default object. CreateControls has to find the controls first; until then the
 * pointers are null, which the other methods test for.
 */
#include "propbars/qelAngleToolBars.h"

#include "drawing/model/SharedRoutines.h"
#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoClockArcShape.h"
#include "drawing/model/kvoDrawLineEnd.h"
#include "drawing/view/kvoLineComboBox.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelLineEndPainters.h"
#include "propbars/qelNumberComboBox.h"

#include <cstdio>

namespace {

constexpr int IDC_START_ANGLE = 1073;
constexpr int IDC_END_ANGLE = 721;
constexpr int IDC_START_END = 1093;
constexpr int IDC_END_END = 1097;

// Each kind word contains its own kindBit and neither of the other two: 0x18003 has 0x8000 set,
// but not 0x2000 or 0x4000. IsTarget relies on this to tell the shapes apart.
const qelAngleBarKind kAngleBars[] = {
    {253, 0x18003, 0x8000, TRUE, "qelArcToolBar"},
    {251, 0x12003, 0x2000, FALSE, "qelChordToolBar"},
    {1175, 0x14003, 0x4000, FALSE, "qelPieToolBar"},
};

// barId must be in the table, because the null that FindAngleBarKind gives for other ids is not
// tested here. The row is static, so the reference a bar keeps in m_row stays valid.
const qelAngleBarKind& Row(UINT barId) { return *FindAngleBarKind(barId); }

// The cast is unchecked; call it only on an object that has passed IsTarget.
kvoClockArcShape* Shape(kvoGraphicObject* o) { return static_cast<kvoClockArcShape*>(o); }

// Assigns into the line end the arc already holds, so the arc's pointer to it does not change.
void SetLineEnd(kvoDrawLineEnd* end, int id) { end->Assign(kvoDrawLineEnd(kvoDrawLineEnd::FindLineEndRecord(id))); }

} // namespace

const qelAngleBarKind* FindAngleBarKind(UINT barId)
{
    for (const qelAngleBarKind& row : kAngleBars)
        if (row.barId == barId)
            return &row;
    return nullptr;
}

int AngleFromText(const char* text)
{
    // The integer part, truncated towards zero as a cast does.
    return FlipAngle(int(qelNumberComboBox::ValueOf(text)));
}

CString AngleText(int stored)
{
    // Room for the longest 32-bit value, "-2147483648", which needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", FlipAngle(stored));
    return CString(text);
}

qelAngleToolBar::qelAngleToolBar(const qelAngleBarKind& row) : qelDrawToolBar(row.kind), m_row(row)
{
    m_bDarkLook = TRUE;
}

qelArcToolBar::qelArcToolBar() : qelAngleToolBar(Row(253)) {}
qelChordToolBar::qelChordToolBar() : qelAngleToolBar(Row(251)) {}
qelPieToolBar::qelPieToolBar() : qelAngleToolBar(Row(1175)) {}

// A null object is no target, so callers may pass m_pDefaultObject unchecked.
bool qelAngleToolBar::IsTarget(kvoGraphicObject* o) const { return o && (o->GetKind() & m_row.kindBit); }

void qelAngleToolBar::EnableControls(BOOL enable)
{
    qelDrawToolBar::EnableControls(enable);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pStartBox, m_pEndBox, m_pStartList, m_pEndList})
        if (w)
            w->setEnabled(enable);
}

void qelAngleToolBar::CreateControls()
{
    // Connecting a list twice would run OnLineEndChanged twice for one choice, hence the guard.
    if (!m_bControlsCreated) {
        m_pStartBox = qobject_cast<qelNumberComboBox*>(GetDlgItem(this, IDC_START_ANGLE));
        m_pEndBox = qobject_cast<qelNumberComboBox*>(GetDlgItem(this, IDC_END_ANGLE));
        for (qelNumberComboBox* box : {m_pStartBox, m_pEndBox})
            if (box)
                for (const char* t : {"0", "45", "90", "135", "180", "225", "270", "315"})
                    box->AddString(t);
        if (m_pStartBox)
            m_pStartBox->SetValueText("0");
        if (m_pEndBox)
            m_pEndBox->SetValueText("45");
        // On the chord and pie bars both list pointers stay null.
        if (m_row.lineEnds) {
            m_pStartList = qobject_cast<kvoLineEndComboBox*>(GetDlgItem(this, IDC_START_END));
            m_pEndList = qobject_cast<kvoLineEndComboBox*>(GetDlgItem(this, IDC_END_END));
            for (kvoLineEndComboBox* list : {m_pStartList, m_pEndList}) {
                if (!list)
                    continue;
                FillLineEndList(list);
                // activated is emitted for the user's choice, not for setCurrentIndex, so filling
                // the lists from a selection does not come back as an edit.
                connect(list, &QComboBox::activated, this, [this] { OnLineEndChanged(); });
            }
        }
    }
    // The base connects every number box of the bar, the angle boxes too.
    qelDrawToolBar::CreateControls();
}

void qelAngleToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::UpdateFromSelection(targets);
    if (targets.GetCount() == 0)
        return;
    m_bUpdating = TRUE;
    kvoClockArcShape* first = nullptr;
    bool startDiffers = false, endDiffers = false;
    // Each target overwrites the controls, so the last one's values remain unless the angles turn
    // out to differ.
    for (kvoGraphicObject* t : targets) {
        if (!IsTarget(t))
            continue;
        kvoClockArcShape* shape = Shape(t);
        if (m_pStartBox)
            m_pStartBox->SetValueText(AngleText(shape->GetStartAngle()));
        if (m_pEndBox)
            m_pEndBox->SetValueText(AngleText(shape->GetEndAngle()));
        if (m_row.lineEnds) {
            auto* arc = static_cast<kvoArc*>(t);
            if (m_pStartList)
                m_pStartList->setCurrentIndex(LineEndIndexOfId(arc->GetStartLineEnd()->nId));
            if (m_pEndList)
                m_pEndList->setCurrentIndex(LineEndIndexOfId(arc->GetEndLineEnd()->nId));
        }
        if (!first) {
            first = shape;
            continue;
        }
        // Comparing with the first shape is enough to find any difference: with start angles 30,
        // 30 and 45 the third sets startDiffers, and the box is emptied after the loop.
        startDiffers = startDiffers || shape->GetStartAngle() != first->GetStartAngle();
        endDiffers = endDiffers || shape->GetEndAngle() != first->GetEndAngle();
    }
    if (targets.GetCount() > 1) {
        if (startDiffers && m_pStartBox)
            m_pStartBox->ClearText();
        if (endDiffers && m_pEndBox)
            m_pEndBox->ClearText();
    }
    m_bUpdating = FALSE;
}

void qelAngleToolBar::OnNumberCommitted(int id, const CString& text)
{
    qelDrawToolBar::OnNumberCommitted(id, text);
    if (id != IDC_START_ANGLE && id != IDC_END_ANGLE)
        return;
    // Both boxes have to be usable, even though just one of them was committed.
    if (!Usable(m_pStartBox) || !Usable(m_pEndBox))
        return;
    const int angle = AngleFromText(text);
    const bool start = id == IDC_START_ANGLE;
    // Only objects of the bar's own kind have angles, the prototype too.
    EditTargets(
        [this, angle, start](kvoGraphicObject* o) {
            if (!IsTarget(o))
                return;
            if (start)
                Shape(o)->SetStartAngle(angle);
            else
                Shape(o)->SetEndAngle(angle);
        },
        FALSE);
}

void qelAngleToolBar::Apply(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    // Only line ends are written here, so the chord and pie bars leave at once. The two flags keep
    // out calls made while the controls are being filled or an Apply is running.
    if (!m_row.lineEnds || m_bUpdating || m_bApplying || targets.GetCount() == 0)
        return;
    m_bApplying = TRUE;
    // A list without a selection stands for no line end.
    const int startId = LineEndIdOfIndex(m_pStartList ? m_pStartList->currentIndex() : -1);
    const int endId = LineEndIdOfIndex(m_pEndList ? m_pEndList->currentIndex() : -1);
    auto applyTo = [&](kvoGraphicObject* o) {
        if (!IsTarget(o))
            return;
        auto* arc = static_cast<kvoArc*>(o);
        SetLineEnd(arc->GetStartLineEnd(), startId);
        SetLineEnd(arc->GetEndLineEnd(), endId);
        arc->Recalc();
    };
    // The default object may be among the targets; it is skipped here because it gets its turn
    // after the loop, and so is changed once.
    for (kvoGraphicObject* t : targets)
        if (t != m_pDefaultObject)
            applyTo(t);
    applyTo(m_pDefaultObject);
    m_bApplying = FALSE;
}

void qelAngleToolBar::OnLineEndChanged() { ApplyInOneStep(); }
