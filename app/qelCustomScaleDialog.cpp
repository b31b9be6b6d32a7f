/*
 * Lets the user type or step the denominator of a drawing scale and accepts it only within the
 * allowed range. The field's text is the working value: Step and accept both read it through
 * ValueOf, and m_nScale changes only when accept succeeds. Each change of the text also passes
 * through DropSeparators.
 */
#include "app/qelCustomScaleDialog.h"

#include "app/qelDialogParts.h"
#include "platform/text/CString.h"
#include "platform/ui/ControlId.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The leading number of the text as atoi reads it (0 for none), but held
// within the int range: a long run of digits must not wrap round into the
// allowed range.
int ValueOf(const QString& text)
{
    // Parsing stops at the first character that is not a digit, so "12a" gives 12 and "abc" gives
    // 0. A plain conversion to int would turn 4294967396 into 100; the clamp gives INT_MAX
    // instead, which accept refuses.
    const long long v = std::strtoll(text.toLocal8Bit().constData(), nullptr, 10);
    return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace

qelCustomScaleDialog::qelCustomScaleDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("間取り図の縮尺変更"));
    setAccessibleName(windowTitle());
    SetDlgCtrlID(this, int(IDD_CUSTOM_SCALE));
    auto* grid = new QGridLayout(this);
    m_edit = new QLineEdit(this);
    SetDlgCtrlID(m_edit, IDC_SCALE_EDIT);
    m_edit->setAccessibleName(QStringLiteral("縮尺"));
    connect(m_edit, &QLineEdit::textChanged, this, &qelCustomScaleDialog::DropSeparators);

    // The up-down control, its buttons repeating while held.
    auto* spin = new QWidget(this);
    SetDlgCtrlID(spin, IDC_SCALE_SPIN);
    spin->setAccessibleName(QStringLiteral("縮尺の増減"));
    auto* arrows = new QVBoxLayout(spin);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (int direction : {1, -1}) {
        auto* button = new QToolButton(spin);
        button->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        button->setAccessibleName(direction > 0 ? QStringLiteral("増やす") : QStringLiteral("減らす"));
        button->setAutoRepeat(true);
        // Two buttons of half the field's height stack up to about the height of the field.
        button->setFixedHeight(m_edit->sizeHint().height() / 2);
        connect(button, &QToolButton::clicked, this, [this, direction] { Step(direction); });
        arrows->addWidget(button);
    }

    grid->addWidget(NewDialogLabel("縮尺：1 / ", this), 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(spin, 0, 2);
    grid->addWidget(NewOkCancelButtons(this), 1, 0, 1, 3);
}

void qelCustomScaleDialog::showEvent(QShowEvent* event)
{
    // Every opening starts from m_nScale, so text left over from a cancelled session is not shown
    // again.
    QDialog::showEvent(event);
    m_edit->setText(QString::number(m_nScale));
    m_edit->selectAll();
    m_edit->setFocus();
}

void qelCustomScaleDialog::DropSeparators(const QString& text)
{
    if (!text.contains(u','))
        return;
    // The commas before the cursor are subtracted so that it stays at the same digit: in "12,000"
    // with the cursor at 6 it moves to 5 in "12000". It has to be worked out before setText, which
    // moves the cursor to the end.
    const int cursor = m_edit->cursorPosition() - int(text.left(m_edit->cursorPosition()).count(u','));
    QString plain = text;
    plain.remove(u',');
    // This sends textChanged again and re-enters the method, but the text then has no comma and
    // the inner call returns at once.
    m_edit->setText(plain);
    m_edit->setCursorPosition(cursor);
}

void qelCustomScaleDialog::Step(int direction)
{
    // The step starts from whatever number is typed, without rounding to a multiple of ten: 1234
    // goes up to 1244. Going down from 15 stops at 10, and an empty field counts as 0, so one step
    // up gives 10.
    const int value = std::clamp(ValueOf(m_edit->text()) + direction * kStep, kLowest, kHighest);
    m_edit->setText(QString::number(value));
}

void qelCustomScaleDialog::accept()
{
    const int value = ValueOf(m_edit->text());
    // An empty field reads as 0 and is refused as well. After a refusal the dialog stays open and
    // m_nScale keeps its old value.
    if (value < kLowest || value > kHighest) {
        RefuseEntry(this, m_edit, CStringFromUtf8("間取り図の縮尺は1/10～1/10000の範囲で入力してください。"));
        return;
    }
    m_nScale = value;
    QDialog::accept();
}
