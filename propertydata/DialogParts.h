#pragma once

// The pieces the outline and reading-rule dialogs build their windows with:
// captions and button texts are UTF-8 literals, dialogs are found by their
// template id, buttons by their control id.

#include "platform/ui/DialogButtons.h"

#include <QString>

#include <initializer_list>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

inline QString Utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// The object name "IDD_<id>" and the caption, if any, as title and
// accessible name (a page inside a dialog has none).
void IdentifyDialog(QWidget* dialog, unsigned id, const char* caption);

// A button that Enter does not press unless it has the focus.
QPushButton* NamedButton(QWidget* parent, int id, const char* text);

// The buttons right-aligned in a row the caller places.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
