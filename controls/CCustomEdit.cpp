/*
 * Two line edits that differ from QLineEdit in a few events: CCustomEdit reports its text on Enter
 * and on focus loss, CEditSelAlways selects its whole text around mouse clicks and the context
 * menu.
 */
#include "controls/CCustomEdit.h"

#include "platform/ui/ControlId.h"

#include <QKeyEvent>
#include <QMouseEvent>

CCustomEdit::CCustomEdit(QWidget* parent) : QLineEdit(parent) {}

void CCustomEdit::SendText()
{
    emit textSent(GetDlgCtrlID(this), FromQString(text()));
}

void CCustomEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Taken here: the dialog never sees the key.
        event->accept();
        // Enter leaves the focus where it is, so the same text is sent again when the focus goes.
        SendText();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CCustomEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    SendText();
}

void CEditSelAlways::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // The context menu comes with the press here; the whole text is taken first.
    if (event->button() == Qt::RightButton)
        selectAll();
}

void CEditSelAlways::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        selectAll();
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CEditSelAlways::contextMenuEvent(QContextMenuEvent* event)
{
    // Also covers a menu opened from the keyboard, where no mouse event has selected the text.
    selectAll();
    QLineEdit::contextMenuEvent(event);
}
