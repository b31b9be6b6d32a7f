#pragma once

// The dialog of "rotate by angle": one whole number of degrees, typed
// counter-clockwise as users think of it and kept clockwise as the page
// turns objects.

#include "platform/base/Types.h"

#include <QDialog>

class QLineEdit;

constexpr UINT IDD_ROTATE_ANGLE = 282;
constexpr int IDC_ROTATE_ANGLE = 733;

class qelRotateDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelRotateDialog(QWidget* parent = nullptr);

    // Clockwise degrees: shown turned when the dialog opens, and the typed
    // value turned back after OK.
    int m_nAngle = 0;

    // The field's text as a whole number: optional blanks around an
    // optionally signed run of digits that fits an int.
    static bool ParseInteger(const QString& text, int* value);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit;
};
