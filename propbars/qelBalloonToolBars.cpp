/*
 * Edits speech balloons, above all the style of their text, and for rounded bodies the corner
 * size. The text style travels through m_pTextCopy, a private clone of the first target's text:
 * UpdateFromSelection takes it, OnTextDetails writes the dialog's result into it, and Apply
 * spreads its style over the targets. m_bUpdating and m_bApplying keep changes made by the code
 * from being handled as the user's.
 */
#include "propbars/qelBalloonToolBars.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoRoundRect.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/view/kvoTextTool.h"
#include "drawing/view/kvoView.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propbars/qelDialogBars.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

namespace {

constexpr int IDC_TEXT_DETAILS = 741;
constexpr int IDC_CORNER_SIZE = 719;
constexpr DWORD kBalloonBit = 0x80000;
constexpr DWORD kRoundRectBit = 0x800;

// Null, balloons without a text and objects of other kinds give null alike, so callers need a
// single test.
kvoText* TextOf(kvoGraphicObject* o)
{
    return o && (o->GetKind() & kBalloonBit) ? static_cast<kvoBalloon*>(o)->GetText() : nullptr;
}

kvoRoundRect* RoundBodyOf(kvoGraphicObject* o)
{
    // The balloon bit is tested on the object and the round-rectangle bit on its body, which is a
    // graphic object with a kind word of its own. Both tests must come before their casts.
    if (!o || !(o->GetKind() & kBalloonBit))
        return nullptr;
    kvoGraphicObject* body = static_cast<kvoBalloon*>(o)->GetBody();
    return body && (body->GetKind() & kRoundRectBit) ? static_cast<kvoRoundRect*>(body) : nullptr;
}

} // namespace

// The returned block borrows this style's strings: it is valid only while the style lives and its
// face and text are unchanged.
TextDrawParams qelTextStyle::Block() const
{
    TextDrawParams block = params;
    block.dc = nullptr;
    block.face = face.GetString();
    block.text = text.GetString();
    return block;
}

qelTextStyle TextStyleOf(const kvoText* text)
{
    qelTextStyle style;
    const kvoTextDraw* painter = text ? text->GetTextDraw() : nullptr;
    // Without a text or a painter the result is a default style with empty strings and colour 0.
    if (!painter)
        return style;
    style.params = *painter->GetParams();
    // The copied pointers would still refer to the painter's strings, so they are dropped and the
    // strings are kept in face and text instead.
    style.params.face = nullptr;
    style.params.text = nullptr;
    style.params.dc = nullptr;
    style.face = painter->GetFaceName();
    style.text = painter->GetText();
    style.color = painter->GetColor();
    return style;
}

qelTextStyle MergeTextStyles(const std::vector<qelTextStyle>& styles)
{
    if (styles.empty())
        return qelTextStyle{};
    qelTextStyle merged = styles.front();
    // Comparisons go against the untouched first style, not against merged, whose fields are
    // replaced on the way.
    const qelTextStyle& first = styles.front();
    for (const qelTextStyle& s : styles) {
        if (s.face != first.face)
            merged.face = CStringFromUtf8("ＭＳ Ｐゴシック");
        // OnTextDetails takes an empty merged text as the sign that the balloons' texts may
        // differ.
        if (s.text != first.text)
            merged.text.Empty();
        if (s.color != first.color)
            merged.color = 0;
        // Width and height are replaced as a pair: 80x100 and 90x100 give 100x100, although the
        // heights agree.
        if (s.params.charWidth != first.params.charWidth || s.params.charHeight != first.params.charHeight) {
            merged.params.charWidth = 100;
            merged.params.charHeight = 100;
        }
        // These int fields share 1 as their neutral value: alignments 0 and 2 merge to 1, while
        // equal ones keep the first style's value.
        for (int TextDrawParams::*field : {&TextDrawParams::style, &TextDrawParams::underline,
                                           &TextDrawParams::charSpacing, &TextDrawParams::alignment,
                                           &TextDrawParams::lineSpacing})
            if (s.params.*field != first.params.*field)
                merged.params.*field = 1;
        if (s.params.direction != first.params.direction)
            merged.params.direction = textdraw::kDirectionHorizontal;
    }
    return merged;
}

// --- both bars --------------------------------------------------------------------------

qelBalloonToolBar::qelBalloonToolBar() : qelDrawToolBar(0x80005) {}

// The bar owns the clone; it belongs to no balloon.
qelBalloonToolBar::~qelBalloonToolBar() { delete m_pTextCopy; }

BOOL qelBalloonToolBar::Create(QWidget* parent, UINT id)
{
    if (!qelDrawToolBar::Create(parent, id))
        return FALSE;
    // The balloon bars keep the program's own colours, whatever stands behind.
    setPalette(QApplication::palette());
    // Without this Qt would not paint the widget's background from the palette set above.
    setAutoFillBackground(true);
    return TRUE;
}

void qelBalloonToolBar::CreateControls()
{
    if (!m_bControlsCreated) {
        m_pTextButton = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_TEXT_DETAILS));
        if (m_pTextButton)
            connect(m_pTextButton, &QPushButton::clicked, this, [this] { OnTextDetails(); });
    }
    qelDrawToolBar::CreateControls();
}

// Replaces and frees the previous copy. A target without a balloon text leaves the copy null,
// which makes Apply skip its text part.
void qelBalloonToolBar::TakeTextCopy(kvoGraphicObject* target)
{
    kvoText* text = TextOf(target);
    delete m_pTextCopy;
    m_pTextCopy = text ? static_cast<kvoText*>(text->Clone()) : nullptr;
}

void qelBalloonToolBar::Apply(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    // With several balloons the controls may show the markers of differing
    // values (no line, colour 0, a black fill): those must not become every
    // balloon's. Their own changes reach the balloons through their handlers.
    if (targets.GetCount() == 1)
        qelDrawToolBar::Apply(targets);
    if (m_bUpdating || m_bApplying || targets.GetCount() == 0 || !m_pTextCopy)
        return;
    m_bApplying = TRUE;
    const qelTextStyle chosen = TextStyleOf(m_pTextCopy);
    for (kvoGraphicObject* t : targets) {
        kvoText* text = TextOf(t);
        if (!text)
            continue;
        // A fresh copy for each balloon, so that a text put back for one does not carry over to
        // the next.
        qelTextStyle style = chosen;
        if (m_bKeepOwnTexts && style.text.IsEmpty())
            style.text = TextStyleOf(text).text;
        const TextDrawParams block = style.Block();
        // A new painter comes with a white fill; the balloon's text keeps its own.
        kvoFillDraw* fill = text->GetFillDraw() ? text->GetFillDraw()->Clone() : nullptr;
        // The fill had to be cloned before this call, which replaces it. The block's strings
        // belong to style, which is still alive here.
        text->SetTextParams(&block);
        text->SetFillDraw(fill);
        // The colour is not part of the block, so it is set separately, after the new painter is
        // in place.
        text->GetTextDraw()->SetColor(chosen.color);
        t->Recalc();
    }
    m_bApplying = FALSE;
}

void qelBalloonToolBar::OnTextDetails()
{
    if (m_bUpdating || m_bApplying || !g_pDialogBars)
        return;
    qelOwnedPtrArray<kvoGraphicObject> targets(FALSE);
    // The return value is kept apart from the count: it decides below whether the view is flagged
    // as modified.
    const bool selection = GetTargets(targets) > 0;
    if (targets.GetCount() == 0)
        return;
    // The step is open around the dialog: a cancelled dialog records it too.
    qelModifyStep step(targets, selection);
    std::vector<qelTextStyle> styles;
    for (kvoGraphicObject* t : targets)
        if (kvoText* text = TextOf(t))
            styles.push_back(TextStyleOf(text));
    if (styles.empty())
        return;
    qelTextStyle style = MergeTextStyles(styles);
    // With texts "A" and "B" the dialog opens empty. If it comes back empty, Apply leaves "A" and
    // "B" alone; if it comes back as "C", both balloons get "C".
    m_bKeepOwnTexts = styles.size() > 1 && style.text.IsEmpty();
    // The block points into style, so style has to outlive the dialog call, which changes block
    // and color in place.
    TextDrawParams block = style.Block();
    COLORREF color = style.color;
    if (g_pDialogBars->RunTextDialog(nullptr, &block, &color, TRUE) == IDOK) {
        // The block points into the owner until its next dialog: copied now.
        qelTextStyle chosen;
        chosen.params = block;
        chosen.face = block.face ? block.face : "";
        chosen.text = block.text ? block.text : "";
        chosen.color = color;
        // No copy exists yet if the last update found no text to clone. The first target may have
        // none either, so the pointer is tested again below.
        if (!m_pTextCopy)
            TakeTextCopy(targets.GetAt(0));
        if (m_pTextCopy) {
            const TextDrawParams own = chosen.Block();
            m_pTextCopy->SetTextParams(&own);
            m_pTextCopy->GetTextDraw()->SetColor(chosen.color);
            // Later texts take the same style, each keeping the prototype's text.
            TextDrawParams proto;
            COLORREF unused = 0;
            if (kvoTextPrototypeStyle(&proto, &unused))
                kvoAdoptTextStyle(m_pTextCopy, CString(proto.text ? proto.text : ""));
        }
        Apply(targets);
    }
    // Reset after a cancelled dialog too; left set, it would affect later calls of Apply.
    m_bKeepOwnTexts = false;
    if (kvoView* view = ActiveView()) {
        if (selection)
            view->SetModifiedFlag();
        view->Redraw();
    }
}

// --- rectangle and ellipse bodies ----------------------------------------------------------

void qelRectBalloonToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::UpdateFromSelection(targets);
    if (targets.GetCount() == 0)
        return;
    m_bUpdating = TRUE;
    TakeTextCopy(targets.GetAt(0));
    // The button is off while the bar shows the default object instead of a real balloon.
    if (m_pTextButton)
        m_pTextButton->setEnabled(targets.GetAt(0) != m_pDefaultObject);
    m_bUpdating = FALSE;
}

// --- rounded-rectangle bodies ----------------------------------------------------------

void qelRoundRectBalloonToolBar::CreateControls()
{
    if (!m_bControlsCreated) {
        m_pCornerEdit = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_CORNER_SIZE));
        // textChanged is emitted for setText and clear as well as for typing, so code that fills
        // the edit must hold m_bUpdating.
        if (m_pCornerEdit)
            connect(m_pCornerEdit, &QLineEdit::textChanged, this, [this] { OnCornerChanged(); });
    }
    qelBalloonToolBar::CreateControls();
}

void qelRoundRectBalloonToolBar::UpdateFromSelection(qelOwnedPtrArray<kvoGraphicObject>& targets)
{
    qelDrawToolBar::UpdateFromSelection(targets);
    if (targets.GetCount() == 0)
        return;
    m_bUpdating = TRUE;
    const bool defaults = targets.GetAt(0) == m_pDefaultObject;
    if (m_pCornerEdit) {
        m_pCornerEdit->setEnabled(!defaults);
        if (defaults)
            m_pCornerEdit->clear();
    }
    if (m_pTextButton)
        m_pTextButton->setEnabled(!defaults);
    // The flag has to be lowered on this early way out too, or the corner handler and Apply would
    // stay blocked.
    if (defaults) {
        m_bUpdating = FALSE;
        return;
    }
    kvoRoundRect* first = nullptr;
    bool differ = false;
    for (kvoGraphicObject* t : targets) {
        kvoRoundRect* body = RoundBodyOf(t);
        if (!body)
            continue;
        // The model's width is ten times the number shown, and the division truncates: 250 shows
        // as 25, and so does 255.
        const int r = body->GetCornerWidth();
        if (r > 0 && m_pCornerEdit)
            m_pCornerEdit->setText(QString::number(r / 10));
        if (!first)
            first = body;
        else if (r != first->GetCornerWidth())
            differ = true;
    }
    // An empty edit stands for differing corners: widths 100 and 200 would otherwise show the last
    // one's 20.
    if (differ && m_pCornerEdit)
        m_pCornerEdit->clear();
    TakeTextCopy(targets.GetAt(0));
    m_bUpdating = FALSE;
}

void qelRoundRectBalloonToolBar::OnCornerChanged()
{
    if (m_bUpdating || m_bApplying || !Usable(m_pCornerEdit))
        return;
    // Runs at each keystroke: typing 25 into the empty edit sets 20, then 250. Empty text or text
    // without a leading number reads as 0.
    const int size = std::atoi(FromQString(m_pCornerEdit->text())) * 10;
    // Targets without a rounded body are passed over. The recalculation is called on the whole
    // balloon, not just on its body.
    EditTargets(
        [size](kvoGraphicObject* o) {
            if (kvoRoundRect* body = RoundBodyOf(o)) {
                body->SetCornerRadius(size);
                o->Recalc();
            }
        },
        TRUE, FALSE);
}
