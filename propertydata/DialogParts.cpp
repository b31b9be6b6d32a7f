/*
 * Small helpers that name a dialog, make buttons and line them up in a row.
 */
#include "propertydata/DialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

void IdentifyDialog(QWidget* dialog, unsigned id, const char* caption)
{
    dialog->setObjectName(QStringLiteral("IDD_%1").arg(id));
    if (caption) {
        dialog->setWindowTitle(Utf8(caption));
        dialog->setAccessibleName(Utf8(caption));
    }
}

QPushButton* NamedButton(QWidget* parent, int id, const char* text)
{
    auto* b = NamedItem(new QPushButton(Utf8(text), parent), id, text);
    // QDialog makes its push buttons auto-default unless told otherwise.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch in front takes the spare width and so pushes the buttons to the right.
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}
