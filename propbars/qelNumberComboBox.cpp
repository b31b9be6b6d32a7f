#include "propbars/qelNumberComboBox.h"

#include "platform/ui/ControlId.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <cstdlib>

qelNumberComboBox::qelNumberComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    // A pick from the list; typing alone commits nothing.
    connect(this, &QComboBox::activated, this, &qelNumberComboBox::OnActivated);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_bEdited = true; });
}

double qelNumberComboBox::ValueOf(const char* text) { return text ? std::atof(text) : 0.0; }

void qelNumberComboBox::AddString(const char* text) { addItem(ToQString(CString(text))); }

void qelNumberComboBox::SetValueText(const char* text)
{
    const double value = ValueOf(text);
    m_bEdited = false;
    m_bSetting = true;
    for (int i = 0; i < count(); ++i) {
        const CString item = FromQString(itemText(i));
        if (!item.IsEmpty() && ValueOf(item) == value) {
            setCurrentIndex(i);
            setEditText(itemText(i));
            m_bSetting = false;
            return;
        }
    }
    addItem(ToQString(CString(text)));
    setCurrentIndex(count() - 1);
    setEditText(itemText(count() - 1));
    m_bSetting = false;
}

void qelNumberComboBox::GetText(CString& out) const { out = FromQString(currentText()); }

void qelNumberComboBox::ClearText()
{
    m_bEdited = false;
    m_bSetting = true;
    setCurrentIndex(-1);
    setEditText(QString());
    m_bSetting = false;
}

void qelNumberComboBox::Send(const CString& text) { emit committed(GetDlgCtrlID(this), text); }

void qelNumberComboBox::SendChecked()
{
    CString text;
    GetText(text);
    if (ValueOf(text) <= 0)
        text = "0.1mm";
    Send(text);
}

void qelNumberComboBox::OnActivated(int index)
{
    if (m_bSetting || index < 0)
        return;
    Send(FromQString(itemText(index)));
    m_bActive = TRUE;
}

bool qelNumberComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the edit field inside the box, seen before the field takes it.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && m_bActive) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendChecked();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void qelNumberComboBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // One commit per Enter: Qt's own handling would hand the key to the
        // edit field, whose return signal makes the box emit activated for
        // a text that matches an item, and the bar would apply it twice.
        if (m_bActive) {
            SendChecked();
        } else {
            CString text;
            GetText(text);
            Send(text);
        }
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void qelNumberComboBox::focusInEvent(QFocusEvent* event)
{
    m_bActive = TRUE;
    QComboBox::focusInEvent(event);
}

void qelNumberComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Opening the drop-down list takes the focus without leaving the box.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // An empty box stands for differing values of the selection: passing
    // through it must not give them all 0.1 mm.
    if (currentText().isEmpty() && !m_bEdited) {
        m_bActive = FALSE;
        return;
    }
    SendChecked();
    m_bActive = FALSE;
}
