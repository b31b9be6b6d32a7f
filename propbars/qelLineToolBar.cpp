/*
 * Shows and changes the shapes at the two ends of the selected lines. A pick in either list runs
 * OnShapeChanged, which starts ApplyInOneStep; Apply reads both lists and writes the shapes to the
 * polygons and the default object. UpdateFromSelection goes the other way, from polygons to lists.
 * The lists work with positions and the polygons with ids, so each crossing goes through the
 * mapping of qelLineEndPainters.
 */
#include "propbars/qelLineToolBar.h"

#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoLineComboBox.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/ControlId.h"
#include "propbars/qelDialogBars.h"
#include "propbars/qelLineEndPainters.h"

namespace {

constexpr int IDC_START_SHAPE = 1093;
constexpr int IDC_END_SHAPE = 1097;
// Tested before each cast to kvoPolygon, as a selection may mix kinds.
constexpr DWORD kPolygonBit = 0x4;

// A missing list and a list without a selection both give id 0, the id of the first item.
int SelectedId(kvoLineEndComboBox* list) { return list ? LineEndIdOfIndex(list->currentIndex()) : 0; }

// Copies the record's shape into the end object the polygon already has, so pointers to that
// object stay valid.
void SetLineEnd(kvoDrawLineEnd* end, int id)
{
    const kvoDrawLineEnd shape(kvoDrawLineEnd::FindLineEndRecord(id));
    end->Assign(shape);
}

} // namespace

BOOL qelLineToolBar::Create(QWidget* parent, UINT id)
{
    if (!qelDrawToolBar::Create(parent, id))
        return FALSE;
    UseDarkLook();
    return TRUE;
}

void qelLineToolBar::EnableControls(BOOL enable)
{
    qelDrawToolBar::EnableControls(enable);
    // Both pointers are null until CreateControls has found the lists.
    for (kvoLineEndComboBox* list : {m_pStartList, m_pEndList})
        if (list)
            list->setEnabled(enable);
}

void qelLineToolBar::CreateControls()
{
    if (m_bControlsCreated)
        return;
    m_pStartList = qobject_cast<kvoLineEndComboBox*>(GetDlgItem(this, IDC_START_SHAPE));
    m_pEndList = qobject_cast<kvoLineEndComboBox*>(GetDlgItem(this, IDC_END_SHAPE));
    for (kvoLineEndComboBox* list : {m_pStartList, m_pEndList}) {
        if (!list)
            continue;
        FillLineEndList(list);
        // activated is sent for a user's choice but not for setCurrentIndex, so showing a
        // selection does not start an apply.
        connect(list, &QComboBox::activated, this, [this] { OnShapeChanged(); });
    }
    qelDrawToolBar::CreateControls();
}

void qelLineToolBar::Apply(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    if (m_bUpdating || m_bApplying || targets.GetCount() == 0)
        return;
    // Read once before the loop, so each object gets the same pair of shapes.
    const int startId = SelectedId(m_pStartList);
    const int endId = SelectedId(m_pEndList);
    auto applyTo = [&](kvoGraphicObject* o) {
        // The null test serves the default object, which goes through the same function as the
        // targets.
        if (!o || !(o->GetKind() & kPolygonBit))
            return;
        auto* polygon = static_cast<kvoPolygon*>(o);
        SetLineEnd(polygon->GetFirstLineEnd(), startId);
        SetLineEnd(polygon->GetLastLineEnd(), endId);
    };
    for (kvoGraphicObject* t : targets)
        applyTo(t);
    applyTo(m_pDefaultObject);
    m_bApplying = FALSE;
}

void qelLineToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::UpdateFromSelection(targets);
    m_bUpdating = TRUE;
    kvoPolygon* first = nullptr;
    // This pass leaves the lists on the last polygon's shapes and remembers the first polygon for
    // the comparison below.
    for (kvoGraphicObject* t : targets) {
        if (!(t->GetKind() & kPolygonBit))
            continue;
        auto* polygon = static_cast<kvoPolygon*>(t);
        if (!first)
            first = polygon;
        if (m_pStartList)
            m_pStartList->setCurrentIndex(LineEndIndexOfId(polygon->GetFirstLineEnd()->nId));
        if (m_pEndList)
            m_pEndList->setCurrentIndex(LineEndIndexOfId(polygon->GetLastLineEnd()->nId));
    }
    // Differing shapes set a list to its first item. With start ids 2, 2 and 9 the first pass ends
    // on index 2; here 9 differs from 2, so the list goes to index 0. Start and end are judged
    // separately.
    if (targets.GetCount() > 1 && first) {
        for (kvoGraphicObject* t : targets) {
            if (!(t->GetKind() & kPolygonBit))
                continue;
            auto* polygon = static_cast<kvoPolygon*>(t);
            if (m_pStartList && polygon->GetFirstLineEnd()->nId != first->GetFirstLineEnd()->nId)
                m_pStartList->setCurrentIndex(0);
            if (m_pEndList && polygon->GetLastLineEnd()->nId != first->GetLastLineEnd()->nId)
                m_pEndList->setCurrentIndex(0);
        }
    }
    m_bUpdating = FALSE;
}

void qelLineToolBar::OnShapeChanged() { ApplyInOneStep(); }
