/*
 * Builds the common items of a dialog; the buttons get their ids from SetDlgCtrlID and close the
 * dialog through its accept and reject slots.
 */
#include "platform/ui/DialogButtons.h"

#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QHBoxLayout* AddOkCancelButtons(QDialog* dialog)
{
    // Made without a parent: the caller must add the row to a layout, which then owns it.
    auto* row = new QHBoxLayout;
    row->addStretch();
    const struct {
        int id;
        const char* text;
    } buttons[] = {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}};
    for (const auto& b : buttons) {
        // Parented to the dialog at once, since GetDlgItem looks at direct children only.
        auto* button = new QPushButton(QString::fromUtf8(b.text), dialog);
        button->setAccessibleName(button->text());
        SetDlgCtrlID(button, b.id);
        if (b.id == IDOK) {
            button->setDefault(true);
            QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
        } else {
            QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
        }
        row->addWidget(button);
    }
    return row;
}

QLabel* NamedLabel(const char* utf8, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(utf8), parent);
    label->setAccessibleName(label->text());
    return label;
}
