/*
 * Shows the corner size of the selected rounded rectangles and writes a typed size back to them.
 * UpdateFromSelection fills the edit with m_bUpdating raised, and OnCornerText ignores reports
 * while that flag is set. Both share m_bCornerEdited, which tells an edit emptied by the user from
 * one left empty for differing sizes.
 */
#include "propbars/qelShapeToolBars.h"

#include "controls/CCustomEdit.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/ControlId.h"

#include <cstdlib>

namespace {

constexpr int IDC_CORNER_SIZE = 719;
// Kinds are tested by this bit, which must be set before an object is cast to kvoRoundRect.
constexpr DWORD kRoundRectBit = 0x800;

int CornerOf(kvoGraphicObject* o) { return static_cast<kvoRoundRect*>(o)->GetCornerWidth(); }

} // namespace

BOOL qelRoundRectToolBar::Create(QWidget* parent, UINT id)
{
    if (!qelDrawToolBar::Create(parent, id))
        return FALSE;
    UseDarkLook();
    return TRUE;
}

void qelRoundRectToolBar::CreateControls()
{
    // The flag is tested before the base call, so the edit is connected only while the controls
    // are not yet created.
    if (!m_bControlsCreated) {
        m_pCornerEdit = qobject_cast<CCustomEdit*>(GetDlgItem(this, IDC_CORNER_SIZE));
        if (m_pCornerEdit) {
            connect(m_pCornerEdit, &CCustomEdit::textSent, this,
                    [this](int id, const CString& text) { OnCornerText(id, text); });
            connect(m_pCornerEdit, &QLineEdit::textEdited, this, [this] { m_bCornerEdited = true; });
        }
    }
    qelDrawToolBar::CreateControls();
}

void qelRoundRectToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::UpdateFromSelection(targets);
    if (targets.GetCount() == 0 || !m_pCornerEdit)
        return;
    m_bUpdating = TRUE;
    // setText and clear do not emit textEdited, so this stays false until the user types.
    m_bCornerEdited = false;
    if (targets.GetAt(0) == m_pDefaultObject) {
        // The defaults' corner size is not the bar's to change.
        m_pCornerEdit->setEnabled(false);
        m_pCornerEdit->clear();
        m_bUpdating = FALSE;
        return;
    }
    m_pCornerEdit->setEnabled(true);
    kvoGraphicObject* first = nullptr;
    bool differ = false;
    for (kvoGraphicObject* t : targets) {
        if (!(t->GetKind() & kRoundRectBit))
            continue;
        const int r = CornerOf(t);
        // The stored size is ten times the shown number, and the division drops the rest: 50 shows
        // as 5, 25 as 2.
        if (r > 0)
            m_pCornerEdit->setText(QString::number(r / 10));
        if (!first)
            first = t;
        else if (r != CornerOf(first))
            differ = true;
    }
    // Sizes 50 and 50 leave "5" in the edit; 50 and 80 empty it.
    if (targets.GetCount() > 1 && differ)
        m_pCornerEdit->clear();
    m_bUpdating = FALSE;
}

int qelRoundRectToolBar::OnCornerText(int id, const CString& text)
{
    if (id != IDC_CORNER_SIZE)
        return 1;
    if (m_bUpdating || m_bApplying || !m_pCornerEdit || !m_pCornerEdit->isEnabled())
        return 0;
    // An empty edit stands for differing sizes: leaving it untouched must not
    // square every corner.
    if (text.IsEmpty() && !m_bCornerEdited)
        return 1;
    // "5" becomes 50. Text without a leading number gives 0, as does an edit the user has emptied.
    const int size = std::atoi(text) * 10;
    EditTargets(
        [size](kvoGraphicObject* o) {
            if (o->GetKind() & kRoundRectBit)
                static_cast<kvoRoundRect*>(o)->SetCornerRadius(size);
        },
        TRUE, FALSE);
    return 1;
}
