#pragma once

// An edit that hands its text to its owner when the user presses Enter in
// it (the dialog's default button is not pressed then) and whenever it
// loses the focus, changed or not.

#include "platform/text/CString.h"

#include <QLineEdit>

class CCustomEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CCustomEdit(QWidget* parent = nullptr);

signals:
    // id: the edit's control id; text in CP932.
    void textSent(int id, const CString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SendText();
};

// An edit that selects all its text whenever a mouse button is released
// over it, and before its context menu opens, so that typing replaces it.
class CEditSelAlways : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditSelAlways(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
