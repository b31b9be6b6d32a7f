#pragma once

// An edit that keeps its own background and text colours, also when it is
// read-only or disabled, where the style would take the dialog's colours.

#include "platform/base/Types.h"

#include <QLineEdit>

class CColorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CColorEdit(QWidget* parent = nullptr);

    void SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_crBk; }
    COLORREF GetTextColor() const { return m_crText; }

private:
    void ApplyColours();

    COLORREF m_crBk;
    COLORREF m_crText;
};
