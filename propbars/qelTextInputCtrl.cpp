/*
 * Runs one editing session at a time over a text object. BeginEdit loads the control from the
 * object, focus changes select the owner and trigger Commit, and Commit writes the typed text
 * back, then settles size, removal and the undo record. The mode, the starting text and the
 * displayed text are fixed by BeginEdit, and Commit compares with them to tell an untouched edit
 * from a real one. The text passes between two line break forms on its way in and out. The
 * attached object changes only through SetObject, so the watcher hears of each change.
 */
#include "propbars/qelTextInputCtrl.h"

#include "drawing/model/kvoBalloon.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/model/kvoPropertyDataServices.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/view/kvoSelectTool.h"
#include "drawing/view/kvoView.h"
#include "propbars/qelDialogBar.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>

namespace {

constexpr DWORD kSolidBrushKind = KVO_FILL_BASE | KVO_FILL_BRUSH;

// The colour of a plain solid brush fill.
bool SolidColor(const kvoFillDraw* fill, COLORREF* color)
{
    // The cast gives null for a missing fill too, which then counts as not solid. On false, *color
    // is left as it was; ApplyLook relies on that.
    auto* brush = dynamic_cast<const kvoBrushDraw*>(fill);
    if (!brush || brush->GetKind() != kSolidBrushKind || brush->GetStyle() != 0)
        return false;
    *color = brush->GetColor();
    return true;
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Looks at the immediate parent alone, so Commit removes an emptied text only when it hangs
// directly from a page. This test also stands behind the cast to kvoPaper there.
bool OnPage(kvoGraphicObject* o)
{
    kvoGraphicObject* parent = o ? o->GetParent() : nullptr;
    return parent && (parent->GetKind() & KVO_KIND_PAPER_BIT);
}

kvoLineText* LineTextOf(kvoGraphicObject* o)
{
    kvoGraphicObject* parent = o ? o->GetParent() : nullptr;
    return parent && (parent->GetKind() & KVO_KIND_LINE_TEXT_BIT) ? static_cast<kvoLineText*>(parent) : nullptr;
}

// The view edits a balloon through a copy of its text whose parent is the
// balloon; what is typed goes on into the balloon's own text.
kvoBalloon* BalloonOfStandIn(kvoGraphicObject* o)
{
    kvoGraphicObject* parent = o ? o->GetParent() : nullptr;
    if (!parent || parent->GetKind() != kvoBalloon::KIND)
        return nullptr;
    auto* balloon = static_cast<kvoBalloon*>(parent);
    // The balloon's own text has the balloon as parent as well, so only the pointer comparison
    // tells the copy from it.
    return balloon->GetText() != o ? balloon : nullptr;
}

// The edit keeps line breaks as "\n"; texts store them as "\r\n".
CString StoredFromEdit(const QString& typed)
{
    QString s = typed;
    // Existing pairs are reduced first, or the next step would turn "a\r\nb" into "a\r\r\nb".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return FromQString(s);
}

QString EditFromStored(const CString& stored)
{
    QString s = ToQString(stored);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

CString TextInputDisplayText(const CString& stored, BOOL ctrl, BOOL* placeholder)
{
    *placeholder = FALSE;
    if (ctrl)
        return stored;
    // The flag is set from this comparison, before an empty result is replaced by the name in
    // parentheses, so that case counts as a placeholder as well.
    CString shown = GetPropertyDataServices()->ResolveUserInfoPlaceholder(stored);
    if (shown != stored)
        *placeholder = TRUE;
    // An empty text is a new one, not a token without a value.
    if (shown.IsEmpty() && !stored.IsEmpty()) {
        std::string name(stored.GetString());
        // Strips the marks in place: "%%ab%%" becomes "ab%%", then "ab", and is shown as "(ab)".
        // Each erase shortens the string, so the loop ends.
        for (size_t at = name.find("%%"); at != std::string::npos; at = name.find("%%", at))
            name.erase(at, 2);
        shown = CString(("(" + name + ")").c_str());
    }
    return shown;
}

// The parent is the view's viewport, so the control's geometry is in the viewport's pixels.
qelTextInputCtrl::qelTextInputCtrl(kvoView* view) : QPlainTextEdit(view->viewport()), m_pView(view)
{
    hide();
    setAccessibleName(QString::fromUtf8("文字入力"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // It scrolls as the caret moves; a bar would hide a narrow box.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_InputMethodEnabled);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { RepaintUnder(); });
}

void qelTextInputCtrl::SetObject(kvoText* text)
{
    // Stored before the watcher runs, so a watcher that calls GetObject sees the new object. The
    // watcher also gets null when the object is let go.
    m_pText = text;
    if (m_watcher)
        m_watcher(text);
}

// The copy of a balloon's text has the balloon as parent, so it leads to the real balloon here.
// Null when no object is attached.
kvoGraphicObject* qelTextInputCtrl::Owner() const
{
    if (kvoLineText* group = LineTextOf(m_pText))
        return group;
    kvoGraphicObject* parent = m_pText ? m_pText->GetParent() : nullptr;
    if (parent && parent->GetKind() == kvoBalloon::KIND)
        return parent;
    return m_pText;
}

CString qelTextInputCtrl::GetTypedText() const
{
    return StoredFromEdit(toPlainText());
}

// Leaves m_strDisplayed alone, so text put in here that differs from it counts as a change in
// Commit.
void qelTextInputCtrl::SetTypedText(const CString& text)
{
    setPlainText(EditFromStored(text));
}

void qelTextInputCtrl::SetFormatRect(const RECT& rect)
{
    m_rcFormat = rect;
}

void qelTextInputCtrl::BeginEdit(kvoText* text, int mode, int x, int y)
{
    if (!text || !text->GetTextDraw())
        return;
    m_rcFormat = RECT{0, 0, 0, 0};
    m_nMode = mode;
    m_strStarting = text->GetTextDraw()->GetText();
    // Ctrl is sampled at this moment only: held, the raw tokens are edited instead of their
    // values.
    m_strDisplayed = TextInputDisplayText(m_strStarting, IsKeyDownNow(VK_CONTROL), &m_bPlaceholder);
    m_preedit.clear();
    setPlainText(EditFromStored(m_strDisplayed));
    m_ptStart = POINT{x, y};
    SetObject(text);
    ApplyLook();
}

void qelTextInputCtrl::ApplyLook()
{
    kvoTextDraw* painter = m_pText->GetTextDraw();
    const TextDrawParams* params = painter->GetParams();
    QFont font(ToQString(painter->GetFaceName()));
    // A size typed without a number leaves height 0: one pixel still edits.
    font.setPixelSize(std::max(1, m_pView->LogicalToDeviceY(std::max(0, params->charHeight))));
    // The style is a number from a list, not a set of bits: 2 is italic, 3 bold, 4 both, and other
    // values are plain.
    font.setBold(params->style == 3 || params->style == 4);
    font.setItalic(params->style == 2 || params->style == 4);
    setFont(font);

    m_bOpaque = SolidColor(m_pText->GetFillDraw(), &m_crBack) ? TRUE : FALSE;
    // A solid fill of the group wins over the text's own. If the group has none, SolidColor leaves
    // m_crBack holding the text's colour.
    if (kvoLineText* group = LineTextOf(m_pText); group && SolidColor(group->GetFillDraw(), &m_crBack))
        m_bOpaque = TRUE;

    QPalette pal = palette();
    pal.setColor(QPalette::Text, ToQColor(painter->GetColor()));
    pal.setColor(QPalette::Base, m_bOpaque ? ToQColor(m_crBack) : QColor(Qt::transparent));
    setPalette(pal);
    viewport()->setAutoFillBackground(m_bOpaque);
    setBackgroundVisible(false);
}

void qelTextInputCtrl::AttachText(kvoText* text, int mode, int x, int y)
{
    if (!text)
        return;
    BeginEdit(text, mode, x, y);
    // Must follow BeginEdit, which reads the starting text from the object.
    text->SetText("");
    RECT pixels;
    text->GetBoundRect(&pixels);
    m_pView->LogicalToDeviceRect(&pixels);
    // A QRect made of two points includes both, so a frame from 10 to 50 is 41 pixels wide.
    // Normalizing covers a mapping that swaps sides.
    setGeometry(QRect(QPoint(pixels.left, pixels.top), QPoint(pixels.right, pixels.bottom)).normalized());
    show();
    raise();
}

void qelTextInputCtrl::RepaintUnder()
{
    // A see-through control paints no background, so the page below has to be redrawn to clear the
    // old glyphs.
    if (!m_bOpaque && isVisible())
        m_pView->viewport()->update(geometry());
    viewport()->update();
}

void qelTextInputCtrl::inputMethodEvent(QInputMethodEvent* event)
{
    // toPlainText leaves the open composition out, so it is kept here for Commit to append. A
    // committing event carries an empty preedit string and so clears it.
    m_preedit = event->preeditString();
    QPlainTextEdit::inputMethodEvent(event);
    RepaintUnder();
}

void qelTextInputCtrl::keyPressEvent(QKeyEvent* event)
{
    // Esc leaves the text as typed; the page must not take it either.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // Needed for keys that move the caret without changing the text, for which textChanged is not
    // sent.
    RepaintUnder();
}

void qelTextInputCtrl::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (kvoGraphicObject* owner = Owner()) {
        m_pView->DeselectAll();
        owner->SetFlags(owner->GetFlags() | KVO_SELECTED);
        m_pView->viewport()->update();
    }
    // An existing text opened at (0, 0) is selected whole; any other point, such as (0, 5), puts
    // the caret at the start. A new text keeps its caret.
    if (m_nMode == 1) {
        QTextCursor cursor = textCursor();
        if (document()->isEmpty() || m_ptStart.x || m_ptStart.y)
            cursor.movePosition(QTextCursor::Start);
        else
            cursor.select(QTextCursor::Document);
        setTextCursor(cursor);
    }
    ensureCursorVisible();
    if (auto* bar = dynamic_cast<qelDrawToolBar*>(GetPropertyBarServices()->GetCurrentBar()))
        bar->EnableControls(FALSE);
}

void qelTextInputCtrl::focusOutEvent(QFocusEvent* event)
{
    // While held, the control also stays shown with its text, since hiding is part of Commit.
    if (!m_bHoldCommit)
        Commit();
    QPlainTextEdit::focusOutEvent(event);
}

int qelTextInputCtrl::Commit()
{
    if (!isVisible())
        return -1;
    // The open composition is cancelled but kept: it ends the text. Read
    // first, so that an input method committing as it resets adds nothing.
    const QString composing = m_pText ? m_preedit : QString();
    const QString typedNow = toPlainText() + composing;
    if (!composing.isEmpty()) {
        QInputMethodEvent clear;
        // Sent straight to the base class, so that the override does not handle this clearing
        // event.
        QPlainTextEdit::inputMethodEvent(&clear);
        QGuiApplication::inputMethod()->reset();
    }
    m_preedit.clear();
    // Hiding can take the focus away and so enter Commit again through focusOutEvent; that inner
    // call finds the control hidden and returns -1.
    hide();
    int kept = -1;
    if (kvoText* text = m_pText) {
        kept = 1;
        kvoBalloon* balloon = BalloonOfStandIn(text);
        const CString typed = StoredFromEdit(typedNow);
        text->SetText(typed);
        const bool emptyOnPage = typed.IsEmpty() && OnPage(text);
        // A new text is never unchanged, so it always sets the modified flag below.
        const bool unchanged = m_nMode == 1 && typed == m_strDisplayed;
        // A new text has no undo record yet, so an empty one is unlinked and deleted without
        // leaving an undo step.
        if (m_nMode == 0 && emptyOnPage) {
            if (auto* page = static_cast<kvoPaper*>(text->GetParent()))
                page->RemoveChild(text, 0);
            delete text;
            SetObject(nullptr);
            m_pView->Redraw();
            kvoPropertyBarServices* bars = GetPropertyBarServices();
            bars->ShowBar(bars->GetCurrentBar(), FALSE);
            return 0;
        }
        if (m_nMode == 0) {
            text->AutoSize(TRUE);
        } else {
            // Puts the token back in place of its value: "%%ab%%" shown as "x" and left as "x" is
            // stored as "%%ab%%" again.
            if (m_bPlaceholder && unchanged)
                text->SetText(m_strStarting);
            // A balloon lays its text out in its body itself.
            if (!balloon && !unchanged && typed.GetLength() > m_strDisplayed.GetLength()) {
                text->AutoSize(FALSE);
                if (kvoLineText* group = LineTextOf(text))
                    group->Recalc();
            }
        }
        if (balloon && balloon->GetText()) {
            // Reads the text back from the object rather than using typed, so a restored token
            // reaches the balloon too.
            balloon->GetText()->SetText(text->GetText());
            balloon->Recalc();
        }
        if (!unchanged)
            m_pView->SetModifiedFlag(TRUE);
        kvoGraphicObject* owner = Owner();
        owner->SetFlags(owner->GetFlags() | KVO_SELECTED);
        m_pView->OnSelectObject(owner);
        if (emptyOnPage && m_nMode == 1) {
            // Undo brings the text back as it was, not as the empty box it became.
            text->SetText(m_strStarting);
            GetCareTaker().RecordRemoved(text);
            // The object is not deleted here, unlike a new empty text, because the undo record
            // just made refers to it.
            text->SetFlags(text->GetFlags() & ~(KVO_LIVE | KVO_SELECTED));
            kept = 0;
        } else if (m_nMode == 0) {
            GetCareTaker().RecordAdded(text);
            GetShellServices()->SetLastCreatedText(text);
        }
    }
    m_pView->Redraw();
    kvoPropertyBarServices* bars = GetPropertyBarServices();
    bars->ShowBar(bars->GetCurrentBar(), FALSE);
    return kept;
}
