/*
 * Asks for a rotation in whole degrees, typed counter-clockwise, while m_nAngle holds the angle in
 * the opposite sense. showEvent converts the stored angle for display, and accept parses the entry
 * and converts it back.
 */
#include "app/qelRotateDialog.h"

#include "app/qelDialogParts.h"
#include "app/qelShellUtil.h"
#include "platform/text/CString.h"
#include "platform/ui/ControlId.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <climits>

qelRotateDialog::qelRotateDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("回転(角度指定)"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_ROTATE_ANGLE));
    auto* grid = new QGridLayout(this);
    m_edit = new QLineEdit(this);
    SetDlgCtrlID(m_edit, IDC_ROTATE_ANGLE);
    m_edit->setAccessibleName(QStringLiteral("回転角度"));
    grid->addWidget(NewDialogLabel("回転角度", this), 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(NewDialogLabel("度", this), 0, 2);
    grid->addWidget(NewDialogLabel("角度は左回りで指定します", this), 1, 0, 1, 3);
    QDialogButtonBox* buttons = NewOkCancelButtons(this);
    grid->addWidget(buttons, 2, 0, 1, 3);
}

void qelRotateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_edit->setText(QString::number(FlipAngle(m_nAngle)));
    // Selected as a whole, so that typing replaces the old angle.
    m_edit->selectAll();
    m_edit->setFocus();
}

// Takes one optional sign and then ASCII digits only; an empty text or a lone sign is refused.
// value is written only on success.
bool qelRotateDialog::ParseInteger(const QString& text, int* value)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    if (i == t.size())
        return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return false;
        v = v * 10 + (t[i].unicode() - u'0');
        // One above INT_MAX is let through so that "-2147483648" can be read; the same digits
        // without the minus fail the range check below. Stopping here also keeps v from
        // overflowing on long entries.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    *value = int(v);
    return true;
}

// A refused entry leaves the dialog open and m_nAngle unchanged. Otherwise 90 is stored as 270,
// and -90 as 90.
void qelRotateDialog::accept()
{
    int typed = 0;
    if (!ParseInteger(m_edit->text(), &typed)) {
        RefuseEntry(this, m_edit, CStringFromUtf8("整数を入力してください。"));
        return;
    }
    // FlipAngle's own arithmetic, widened: a typed value near the bottom of
    // the int range must not overflow.
    m_nAngle = int((720LL - typed) % 360);
    QDialog::accept();
}
