/*
 * Paints a line edit in colours of its own and describes it to assistive technology. The first
 * CColorEdit constructed installs an accessibility factory, which from then on wraps a CColorEdit
 * in ColorEditAccessible. That wrapper holds no text itself: it passes queries and edits on to the
 * widget, and reads the read-only flag at each request. The colours start from the system window
 * colours and reach the screen through the palette, which SetBkColor rebuilds through
 * ApplyColours.
 */
#include "controls/CColorEdit.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/SysColors.h"

#include <QAccessibleWidget>

namespace {

// The toolkit lets assistive technology write into a read-only edit: its
// text went into the open dialog's path box. This edit offers its text to
// read, and to change only while it is not read-only.
class ColorEditAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
public:
    explicit ColorEditAccessible(CColorEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? Edit()->text() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = Edit()->isReadOnly();
        s.editable = !s.readOnly;
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The pointer leaves as void*, so it must first be cast to the exact interface base; with
        // several bases, a plain this would point at the wrong part of the object.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        // The editing methods below make no read-only check of their own. Withholding the
        // interface here is what keeps callers from changing a read-only edit.
        if (t == QAccessible::EditableTextInterface && !Edit()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && Edit()->hasSelectedText()) {
            *start = Edit()->selectionStart();
            *end = *start + int(Edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            Edit()->deselect();
    }
    // Accessibility ranges exclude their end, while QLineEdit takes a length: start 2 and end 5
    // select 3 characters.
    void setSelection(int, int start, int end) override { Edit()->setSelection(start, end - start); }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override { return Edit()->text().mid(start, end - start); }
    int characterCount() const override { return int(Edit()->text().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return QString();
    }

    void deleteText(int start, int end) override
    {
        Edit()->setSelection(start, end - start);
        Edit()->del();
    }
    void insertText(int offset, const QString& text) override
    {
        // Moving the cursor also drops a selection, which insert would otherwise replace.
        Edit()->setCursorPosition(offset);
        Edit()->insert(text);
    }
    void replaceText(int start, int end, const QString& text) override
    {
        // insert replaces selected text, so selecting the range first turns it into a replacement.
        Edit()->setSelection(start, end - start);
        Edit()->insert(text);
    }

private:
    // The cast holds because the factory makes this object for a CColorEdit and nothing else.
    CColorEdit* Edit() const { return static_cast<CColorEdit*>(widget()); }
};

QAccessibleInterface* MakeColorEditAccessible(const QString&, QObject* object)
{
    if (auto* edit = qobject_cast<CColorEdit*>(object))
        return new ColorEditAccessible(edit);
    // Null lets Qt go on to its other factories for widgets of other kinds.
    return nullptr;
}

} // namespace

CColorEdit::CColorEdit(QWidget* parent)
    : QLineEdit(parent), m_crBk(GetSysColor(COLOR_WINDOW)), m_crText(GetSysColor(COLOR_WINDOWTEXT))
{
    // A function-local static runs its initialiser once per process, so further edits do not
    // install the factory again.
    static const bool accessible = [] {
        QAccessible::installFactory(MakeColorEditAccessible);
        return true;
    }();
    (void)accessible;
    ApplyColours();
}

void CColorEdit::SetBkColor(COLORREF color)
{
    m_crBk = color;
    ApplyColours();
}

void CColorEdit::ApplyColours()
{
    // Every colour group: read-only and disabled edits look the same.
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, QColor::fromRgb(ToQRgb(m_crBk)));
        pal.setColor(group, QPalette::Window, QColor::fromRgb(ToQRgb(m_crBk)));
        pal.setColor(group, QPalette::Text, QColor::fromRgb(ToQRgb(m_crText)));
    }
    setPalette(pal);
    // Without this, Qt does not fill the widget's background from the Window colour set above.
    setAutoFillBackground(true);
    update();
}
